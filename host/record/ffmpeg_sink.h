#pragma once
// A video file encoded by the ffmpeg command: the recording's YUV4MPEG2 stream goes into its
// standard input through a pipe. ffmpeg is started with an argument vector (no shell) and writes
// to a temporary name with the target's extension, which is renamed over the target once ffmpeg
// has exited with status 0.

#include <sys/types.h>

#include <string>
#include <vector>

#include "byte_sink.h"

namespace host {

enum class VideoContainer : std::uint8_t { mp4, webm };

// The arguments after the program name, writing to the file output whatever its name.
std::vector<std::string> ffmpeg_arguments(VideoContainer container, const std::string& output);

class FfmpegSink final : public ByteSink {
public:
    // Throws HostError when ffmpeg is not installed (naming the Debian package) or cannot start.
    FfmpegSink(std::string path, VideoContainer container);
    ~FfmpegSink() override;
    FfmpegSink(const FfmpegSink&) = delete;
    FfmpegSink& operator=(const FfmpegSink&) = delete;

    void write(const std::uint8_t* data, std::size_t size) override;
    void finish() override;

private:
    int wait_for_exit();

    BrokenPipeIgnored broken_pipe_;
    std::string path_;
    std::string temp_;
    pid_t pid_ = -1;
    int pipe_ = -1;
};

}  // namespace host
