#pragma once
// The writers of a recording. Each takes the shown picture of an emulated frame and the number
// of output frames that show it (0 or more, from the resampling to the output frame rate).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "background_writer.h"
#include "files/byte_sink.h"
#include "files/file_sequence.h"
#include "run/frame_rate.h"
#include "files/output_file.h"
#include "vga/picture.h"
#include "yuv_frame.h"

namespace host {

class VideoWriter {
public:
    virtual ~VideoWriter() = default;
    virtual void write(const pc::Picture& picture, std::int64_t repeats) = 0;
    // Completes the output; until then nothing looks like a whole recording.
    virtual void finish() = 0;
};

// A YUV4MPEG2 stream: "YUV4MPEG2 W640 H400 F<rate> Ip A5:6 C420jpeg" (or another shape), then
// "FRAME\n" and the three planes for each frame (see yuv_frame.h). The bytes reach the sink on
// a thread of their own; all of them have been written once finish() has returned.
class Y4mWriter final : public VideoWriter {
public:
    Y4mWriter(std::unique_ptr<ByteSink> sink, FrameRate rate, VideoShape shape = VgaRasterVideo);
    void write(const pc::Picture& picture, std::int64_t repeats) override;
    void finish() override;

private:
    // What a slot of the background writer holds: "FRAME\n" and the planes of this picture.
    struct Slot {
        pc::Picture picture;
        bool rendered = false;
    };

    bool same_as_current(const pc::Picture& picture) const;
    void hand_over_pending();

    std::unique_ptr<ByteSink> sink_;
    VideoShape shape_;
    std::unique_ptr<BackgroundWriter> background_;  // declared after sink_: stops before it goes
    std::vector<Slot> slots_;
    BackgroundWriter::Block current_{};  // the slot of the latest picture
    bool have_current_ = false;
    std::int64_t pending_repeats_ = 0;  // output frames of the current slot not yet handed over
};

// Numbered PNG files, one per output frame, from a name with one %d or %0Nd (for example
// frames/f%05d.png); "%%" stands for a percent sign. The first output frame is number 0.
class PngSequenceWriter final : public VideoWriter {
public:
    explicit PngSequenceWriter(std::string pattern);
    ~PngSequenceWriter() override;
    void write(const pc::Picture& picture, std::int64_t repeats) override;
    void finish() override;

    // The file name of output frame number; throws HostError on a bad pattern.
    static std::string name_for(const std::string& pattern, std::int64_t number);
    // Whether name is the file name of one of its frames; throws HostError on a bad pattern.
    static bool names_a_frame(const std::string& pattern, const std::string& name);
    // Throws HostError when one of outputs (other than --record itself) is one of the numbered
    // files of pattern, which one of the two would overwrite.
    static void check_outside(const std::string& pattern, const std::vector<NamedOutput>& outputs);

private:
    std::string pattern_;
    std::int64_t next_ = 0;
    std::unique_ptr<FileSequence> files_;  // the file of frame next_ is the one it writes next
    // The file of the latest picture, and its serial.
    std::vector<std::uint8_t> encoded_;
    std::uint64_t encoded_serial_ = 0;
    bool have_encoded_ = false;
};

}  // namespace host
