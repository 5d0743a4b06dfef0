#pragma once
// Frame hashes: one line per emulated frame, so that two runs (or a run and any other model of
// the program) can be compared frame by frame without keeping their pictures.
//
//   FRAME TIME MODE SHA256
//   0 0.013095555 13h 5f3c...
//
// FRAME counts vertical syncs from 0; TIME is the moment that sync began, in seconds of emulated
// time with nine decimals; MODE is the picture's kind (13h, Z, 16c, text or blank), followed by
// its size and frame rate where that is not the kind's usual one at 70 Hz (13h 320 x 200, Z 320 x
// 400, text 720 x 400), as in "Z:320x240@59.94"; SHA256 is 64 lower-case hex digits of the
// SHA-256 of the shown picture:
//   text:   the character and attribute bytes as the screen shows them (4,000 bytes for 80 x 25);
//   others: the DAC register of each pixel row by row from the top (320 x 200 = 64,000 bytes in
//           mode 13h, 320 x 400 = 128,000 in mode Z), then the 256 DAC entries as 768 bytes of
//           6-bit red, green, blue.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "files/byte_sink.h"
#include "machine/clock.h"
#include "vga/picture.h"

namespace host {

// The bytes a picture's hash is taken of, as above.
std::vector<std::uint8_t> picture_hash_input(const pc::Picture& picture);
// 64 lower-case hex digits.
std::string picture_sha256(const pc::Picture& picture);
// One line of the file, with its newline; sha256 is picture_sha256(picture).
std::string frame_hash_line(std::int64_t frame, pc::Nanoseconds time_ns, const pc::Picture& picture);
std::string frame_hash_line(std::int64_t frame, pc::Nanoseconds time_ns, const std::string& geometry,
                            const std::string& sha256);

class FrameHashFile {
public:
    explicit FrameHashFile(std::unique_ptr<ByteSink> sink) : sink_(std::move(sink)) {}
    // same_as_last: the picture is the one of the last add (the machine knows it unchanged), so
    // its hash is not computed again.
    void add(std::int64_t frame, pc::Nanoseconds time_ns, const pc::Picture& picture, bool same_as_last = false);
    void finish();

private:
    std::unique_ptr<ByteSink> sink_;
    std::string pending_;
    std::string last_sha256_;
    std::string last_geometry_;
};

}  // namespace host
