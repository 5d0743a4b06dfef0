#include "ffmpeg_sink.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "host_error.h"

extern char** environ;

namespace host {

std::vector<std::string> ffmpeg_arguments(VideoContainer container, const std::string& output)
{
    std::vector<std::string> args = {"-nostdin", "-hide_banner", "-loglevel", "error", "-f", "yuv4mpegpipe",
                                     "-i", "pipe:0"};
    switch (container) {
    case VideoContainer::mp4:
        // The stream's sample aspect goes into the H.264 headers and the container; the index
        // goes first, so that a player can start before the whole file has come.
        args.insert(args.end(), {"-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-pix_fmt", "yuv420p",
                                 "-movflags", "+faststart", "-f", "mp4"});
        break;
    case VideoContainer::webm:
        args.insert(args.end(), {"-c:v", "libvpx-vp9", "-crf", "30", "-b:v", "0", "-deadline", "realtime",
                                 "-cpu-used", "8", "-row-mt", "1", "-pix_fmt", "yuv420p", "-f", "webm"});
        break;
    }
    // Bit-exact muxing: no random segment or track ids, so the same run gives the same file. The
    // file: protocol keeps any name a file name: "-x.mp4" is no option, "pipe:1.mp4" no pipe.
    args.insert(args.end(), {"-fflags", "+bitexact", "-y", "file:" + output});
    return args;
}

FfmpegSink::FfmpegSink(std::string path, VideoContainer container) : path_(std::move(path))
{
    const std::string extension = std::filesystem::path(path_).extension().string();
    temp_ = temporary_name_for(path_, extension);

    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0)
        throw HostError("record: cannot start ffmpeg: " + std::string(std::strerror(errno)));

    std::vector<std::string> args = ffmpeg_arguments(container, temp_);
    args.insert(args.begin(), "ffmpeg");
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
    // Found on PATH by the spawn itself, which says ENOENT when it is nowhere there.
    const int error = ::posix_spawnp(&pid_, "ffmpeg", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[0]);
    if (error != 0) {
        ::close(ends[1]);
        pid_ = -1;
        if (error == ENOENT)
            throw HostError("record: cannot write " + path_ +
                            ": the ffmpeg command is not installed (install the Debian package ffmpeg)");
        throw HostError("record: cannot start ffmpeg: " + std::string(std::strerror(error)));
    }
    pipe_ = ends[1];
}

FfmpegSink::~FfmpegSink()
{
    if (pipe_ >= 0)
        ::close(pipe_);
    if (pid_ > 0) {
        // The run failed: stop the encoder and leave no part of its file.
        ::kill(pid_, SIGKILL);
        wait_for_exit();
        ::unlink(temp_.c_str());
    }
}

int FfmpegSink::wait_for_exit()
{
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return status;
}

void FfmpegSink::write(const std::uint8_t* data, std::size_t size)
{
    if (pipe_ < 0)
        throw HostError("record: cannot write " + path_ + ": ffmpeg's input is already closed");
    if (const int error = write_all(pipe_, data, size); error != 0) {
        if (error == EPIPE)
            throw HostError("record: cannot write " + path_ + ": ffmpeg stopped reading its input (see its message above)");
        throw HostError("record: cannot write " + path_ + ": " + std::strerror(error));
    }
}

void FfmpegSink::finish()
{
    if (pid_ <= 0)
        return;
    ::close(pipe_);
    pipe_ = -1;
    const int status = wait_for_exit();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ::unlink(temp_.c_str());
        const std::string how = WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                                  : "signal " + std::to_string(WTERMSIG(status));
        throw HostError("record: cannot write " + path_ + ": ffmpeg failed (" + how + ")");
    }
    if (std::rename(temp_.c_str(), path_.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp_.c_str());
        throw HostError("record: cannot write " + path_ + ": " + std::strerror(error));
    }
}

}  // namespace host
