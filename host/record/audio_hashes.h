#pragma once
// Audio hashes (--audio-hashes): one line per emulated frame of the speaker's samples from that
// frame's vertical sync to the next one's, so that the sound of two runs (or of a run natively
// and in the page) can be compared frame by frame as the pictures are.
//
//   FRAME TIME SAMPLE COUNT SHA256
//   0 0.013095555 0 686 5f3c...
//
// FRAME and TIME are those of the frame hash file; SAMPLE is the frame's first sample, counted
// from the first recorded frame at 48 kHz; COUNT its samples; SHA256 the SHA-256 of them as
// 16-bit little-endian values. A line is written once its samples are final, a frame later.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio_output.h"
#include "files/byte_sink.h"
#include "machine/clock.h"

namespace host {

class AudioHashFile final : public AudioOutput {
public:
    explicit AudioHashFile(std::unique_ptr<ByteSink> sink) : sink_(std::move(sink)) {}
    // The frame whose sync is at time_ns begins at sample first_sample.
    void frame(std::int64_t frame, pc::Nanoseconds time_ns, std::int64_t first_sample);
    void write(const std::int16_t* samples, std::size_t count) override;
    // The last frame takes the samples that came after it.
    void finish() override;

private:
    struct Frame {
        std::int64_t number;
        pc::Nanoseconds time_ns;
        std::int64_t first_sample;
    };
    void write_line(const Frame& frame, std::size_t count);

    std::unique_ptr<ByteSink> sink_;
    std::vector<Frame> frames_;  // the frames whose samples are not all here yet (a frame or two)
    std::vector<std::uint8_t> pending_;  // the samples from the oldest of them on, as bytes
    std::int64_t pending_first_ = 0;     // the sample pending_ begins with
    std::string lines_;
};

}  // namespace host
