#pragma once
// A video file encoded by the ffmpeg command: the recording's YUV4MPEG2 stream goes into its
// standard input through a pipe. ffmpeg is started with an argument vector (no shell) and
// writes to descriptor 3, the output file opened here (output_file.h), so that a user's name
// never reaches its command line and the output keeps the rules of every other: a temporary
// file renamed over the target once ffmpeg has succeeded, or a device or FIFO written in place.
// Its standard error is kept, so that a failure names ffmpeg's own last error line.
//
// Lent bytes (byte_sink.h) go into the pipe as the caller's own pages (vmsplice), which spares
// the copy of some two gigabytes a run into the pipe, a copy that competes with the encoder's
// threads for the processors. That relies on ffmpeg taking its input with read(), as it does:
// a reader that spliced the pages on into another pipe would keep them past what held_bytes()
// can see. So pages are lent only when the started program is ffmpeg's own executable; any
// other program found under that name (a wrapper script, say) is given copies.

#include <sys/types.h>

#include <string>
#include <vector>

#include "audio_output.h"
#include "files/byte_sink.h"

namespace host {

enum class VideoContainer : std::uint8_t { mp4, webm };

// The arguments after the program name, writing to descriptor 3: as a file when it can seek,
// else as a stream (an MP4 is then fragmented, which needs no seeking back). With sound, the
// speaker's samples come on descriptor 4 (16-bit little-endian mono at 48 kHz, from the first
// frame's moment on) and go into the file as AAC in an MP4, Opus in a WebM.
std::vector<std::string> ffmpeg_arguments(VideoContainer container, bool seekable, bool sound = false);

class FfmpegSink final : public ByteSink {
public:
    // Throws HostError when the output cannot be opened, or ffmpeg is not installed (naming the
    // Debian package) or cannot start.
    FfmpegSink(const std::string& path, VideoContainer container, bool sound = false);
    ~FfmpegSink() override;
    FfmpegSink(const FfmpegSink&) = delete;
    FfmpegSink& operator=(const FfmpegSink&) = delete;

    void write(const std::uint8_t* data, std::size_t size) override;
    void lend(const std::uint8_t* data, std::size_t size) override;
    std::size_t held_bytes() const override;
    void finish() override;
    // The sound's samples, in order, on the thread that records (beside the frames' writer): a
    // sink made with sound.
    AudioOutput& sound() { return sound_; }

private:
    class Sound final : public AudioOutput {
    public:
        explicit Sound(FfmpegSink& sink) : sink_(sink) {}
        void write(const std::int16_t* samples, std::size_t count) override { sink_.write_sound(samples, count); }

    private:
        FfmpegSink& sink_;
    };

    void write_sound(const std::int16_t* samples, std::size_t count);
    void drain_sound(bool wait);
    int wait_for_exit();
    std::string last_error_line() const;
    [[noreturn]] void fail(const std::string& reason);
    [[noreturn]] void fail_writing(int error);

    OutputFile file_;
    pid_t pid_ = -1;
    int child_slot_ = -1;
    int pipe_ = -1;
    int sound_pipe_ = -1;  // ffmpeg's descriptor 4, with sound
    std::vector<std::uint8_t> sound_bytes_;  // from sound_sent_ on, not yet in the pipe
    std::size_t sound_sent_ = 0;
    Sound sound_{*this};
    int errors_ = -1;  // ffmpeg's standard error, in memory
    std::size_t pipe_bytes_ = 0;
    bool lending_ = false;  // ffmpeg itself runs, and the kernel has not refused to splice pages
    bool lent_ = false;
};

}  // namespace host
