#include "ffmpeg_sink.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <csignal>
#include <cstring>

#include "audio_output.h"
#include "chips/speaker_audio.h"
#include "files/host_error.h"
#include "files/signal_cleanup.h"

extern char** environ;

namespace host {

namespace {

constexpr int OutputDescriptor = 3;
constexpr int SoundDescriptor = 4;

// A pipe of the default 64 KiB holds a sixth of a frame, so the encoder and the recorder would
// take turns at every few writes; with a megabyte both run at once. Linux caps the size at
// /proc/sys/fs/pipe-max-size for unprivileged processes: the largest it allows is taken, and the
// default stays when it allows nothing larger (the stream is the same either way).
constexpr int WantedPipeBytes = 1 << 20;

// Whether the process runs the encoder's own program, judged by the file it executes. Only that
// one is lent pages: a wrapper in its place (a script, or a program that passes its input on)
// could splice them onward, where held_bytes() no longer sees them.
bool runs_ffmpeg_itself(pid_t pid)
{
    char executable[4096];
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    const ssize_t length = ::readlink(link.c_str(), executable, sizeof executable - 1);
    if (length <= 0)
        return false;
    executable[length] = '\0';
    const char* slash = std::strrchr(executable, '/');
    return std::strncmp(slash != nullptr ? slash + 1 : executable, "ffmpeg", 6) == 0;
}

// Returns the size the pipe has then.
std::size_t widen_pipe(int fd)
{
    if (::fcntl(fd, F_SETPIPE_SZ, WantedPipeBytes) < 0) {
        if (std::FILE* limit = std::fopen("/proc/sys/fs/pipe-max-size", "r")) {
            int most = 0;
            if (std::fscanf(limit, "%d", &most) == 1 && most > 0 && most < WantedPipeBytes)
                ::fcntl(fd, F_SETPIPE_SZ, most);
            std::fclose(limit);
        }
    }
    const int size = ::fcntl(fd, F_GETPIPE_SZ);
    return size > 0 ? static_cast<std::size_t>(size) : WantedPipeBytes;
}

}  // namespace

std::vector<std::string> ffmpeg_arguments(VideoContainer container, bool seekable, bool sound)
{
    std::vector<std::string> args = {"-nostdin", "-hide_banner", "-loglevel", "error", "-f", "yuv4mpegpipe",
                                     "-i", "pipe:0"};
    if (sound) {
        // Both inputs start at 0, the first frame's moment, so the encoder keeps them together
        // (each codec's start-up delay is in the container's timing, which players take off).
        // The raw samples need no probing: ffmpeg would otherwise wait for seconds of them while
        // the frames they come with wait in the full pipe of the other input.
        args.insert(args.end(), {"-f", "s16le", "-ar", std::to_string(pc::AudioSampleRateHz), "-ac", "1",
                                 "-probesize", "32", "-analyzeduration", "0", "-i",
                                 "pipe:" + std::to_string(SoundDescriptor), "-map", "0:v", "-map", "1:a"});
        if (container == VideoContainer::mp4)
            args.insert(args.end(), {"-c:a", "aac", "-b:a", "128k"});
        else
            args.insert(args.end(), {"-c:a", "libopus", "-b:a", "96k"});
        args.insert(args.end(), {"-flags:a", "+bitexact"});
    }
    switch (container) {
    case VideoContainer::mp4:
        // The stream's sample aspect goes into the H.264 headers and the container; the index
        // goes first, so that a player can start before the whole file has come. Into a pipe or
        // FIFO, which cannot seek back to put it there, the file is fragmented instead.
        args.insert(args.end(), {"-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-pix_fmt", "yuv420p",
                                 "-movflags", seekable ? "+faststart" : "frag_keyframe+empty_moov", "-f", "mp4"});
        break;
    case VideoContainer::webm:
        args.insert(args.end(), {"-c:v", "libvpx-vp9", "-crf", "30", "-b:v", "0", "-deadline", "realtime",
                                 "-cpu-used", "8", "-row-mt", "1", "-pix_fmt", "yuv420p", "-f", "webm"});
        break;
    }
    // The frames' colours as they were made (yuv_frame.cpp): BT.601's matrix in studio range, from
    // the sRGB the VGA's levels are shown in. Tagged, so that a player converts them back as made
    // instead of guessing from the frame size.
    args.insert(args.end(), {"-colorspace", "smpte170m", "-color_range", "tv", "-color_primaries", "bt709",
                             "-color_trc", "iec61966-2-1"});
    // Bit-exact muxing: no random segment or track ids, so the same run gives the same file.
    args.insert(args.end(), {"-fflags", "+bitexact", "-y",
                             seekable ? "file:/dev/fd/" + std::to_string(OutputDescriptor)
                                      : "pipe:" + std::to_string(OutputDescriptor)});
    return args;
}

FfmpegSink::FfmpegSink(const std::string& path, VideoContainer container, bool sound) : file_(path, "record")
{
    errors_ = ::memfd_create("ffmpeg-errors", MFD_CLOEXEC);
    int ends[2];
    int sound_ends[2] = {-1, -1};
    if (errors_ < 0 || ::pipe2(ends, O_CLOEXEC) != 0 || (sound && ::pipe2(sound_ends, O_CLOEXEC) != 0)) {
        const int error = errno;
        if (errors_ >= 0)
            ::close(errors_);
        fail("cannot start ffmpeg: " + std::string(std::strerror(error)));
    }
    pipe_bytes_ = widen_pipe(ends[1]);
    if (sound)
        widen_pipe(sound_ends[1]);  // seconds of sound: the frames' writer may lag behind it

    std::vector<std::string> args = ffmpeg_arguments(container, file_.seekable(), sound);
    args.insert(args.begin(), "ffmpeg");
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errors_, STDERR_FILENO);
    posix_spawn_file_actions_adddup2(&actions, file_.descriptor(), OutputDescriptor);
    if (sound)
        posix_spawn_file_actions_adddup2(&actions, sound_ends[0], SoundDescriptor);
    // The run ignores SIGPIPE; ffmpeg starts with the default.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // In a process group of its own: a signal to the run's group (Ctrl-C, kill -INT -- -PID)
    // reaches the run alone, which stops the encoder itself and removes its file, instead of
    // the encoder quitting under a run that still writes to it.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    // Found on PATH by the spawn itself, which says ENOENT when it is nowhere there.
    const int error = ::posix_spawnp(&pid_, "ffmpeg", &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[0]);
    if (sound)
        ::close(sound_ends[0]);
    if (error != 0) {
        ::close(ends[1]);
        if (sound)
            ::close(sound_ends[1]);
        ::close(errors_);
        pid_ = -1;
        if (error == ENOENT)
            fail("the ffmpeg command is not installed (install the Debian package ffmpeg)");
        fail("cannot start ffmpeg: " + std::string(std::strerror(error)));
    }
    pipe_ = ends[1];
    sound_pipe_ = sound_ends[1];
    if (sound_pipe_ >= 0)
        ::fcntl(sound_pipe_, F_SETFL, ::fcntl(sound_pipe_, F_GETFL) | O_NONBLOCK);
    child_slot_ = remember_child(pid_);
    // The spawn returns once the child runs its program, so the check sees that program.
    lending_ = runs_ffmpeg_itself(pid_);
}

FfmpegSink::~FfmpegSink()
{
    if (pipe_ >= 0)
        ::close(pipe_);
    if (sound_pipe_ >= 0)
        ::close(sound_pipe_);
    if (pid_ > 0) {
        // The run failed: stop the encoder before its file is removed with file_.
        ::kill(pid_, SIGKILL);
        wait_for_exit();
    }
    if (errors_ >= 0)
        ::close(errors_);
}

[[noreturn]] void FfmpegSink::fail(const std::string& reason)
{
    throw HostError("record: " + file_.cannot_write() + ": " + reason);
}

// Waits without reaping first, so that the signal handler never kills a process id that a
// reaped ffmpeg has given back.
int FfmpegSink::wait_for_exit()
{
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    forget_child(child_slot_);
    child_slot_ = -1;
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return status;
}

std::string FfmpegSink::last_error_line() const
{
    char text[4096];
    struct stat info {};
    if (::fstat(errors_, &info) != 0 || info.st_size <= 0)
        return "";
    const off_t start = info.st_size > static_cast<off_t>(sizeof text) ? info.st_size - static_cast<off_t>(sizeof text) : 0;
    const ssize_t got = ::pread(errors_, text, sizeof text, start);
    if (got <= 0)
        return "";
    std::string_view all(text, static_cast<std::size_t>(got));
    while (!all.empty() && (all.back() == '\n' || all.back() == '\r' || all.back() == ' '))
        all.remove_suffix(1);
    const std::size_t newline = all.find_last_of("\r\n");
    return std::string(newline == std::string_view::npos ? all : all.substr(newline + 1));
}

[[noreturn]] void FfmpegSink::fail_writing(int error)
{
    if (error != EPIPE)
        fail(std::strerror(error));
    // ffmpeg has given up: its own words say why.
    ::close(pipe_);
    pipe_ = -1;
    wait_for_exit();
    const std::string said = last_error_line();
    fail("ffmpeg stopped reading its input" + (said.empty() ? std::string() : ": " + said));
}

void FfmpegSink::write_sound(const std::int16_t* samples, std::size_t count)
{
    if (sound_pipe_ < 0)
        return;  // the encoder has closed it: its exit says how the recording went
    const std::size_t at = sound_bytes_.size();
    sound_bytes_.resize(at + 2 * count);
    append_little_endian(samples, count, sound_bytes_.data() + at);
    drain_sound(false);
}

// The sound's pipe does not block: what it cannot take now waits here, so that an encoder that
// reads its inputs in its own order never holds the frames up for the sound or the other way
// round.
void FfmpegSink::drain_sound(bool wait)
{
    while (sound_pipe_ >= 0 && sound_sent_ < sound_bytes_.size()) {
        const ssize_t written = ::write(sound_pipe_, sound_bytes_.data() + sound_sent_, sound_bytes_.size() - sound_sent_);
        if (written > 0) {
            sound_sent_ += static_cast<std::size_t>(written);
            continue;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN) {
            if (!wait)
                break;
            pollfd ready{sound_pipe_, POLLOUT, 0};
            ::poll(&ready, 1, -1);
            continue;
        }
        if (errno != EPIPE)
            fail(std::strerror(errno));
        // The encoder took no more of it; whether that made a recording, its exit tells.
        ::close(sound_pipe_);
        sound_pipe_ = -1;
    }
    if (sound_sent_ == sound_bytes_.size() || sound_sent_ > (1u << 20)) {
        sound_bytes_.erase(sound_bytes_.begin(), sound_bytes_.begin() + static_cast<std::ptrdiff_t>(sound_sent_));
        sound_sent_ = 0;
    }
}

void FfmpegSink::write(const std::uint8_t* data, std::size_t size)
{
    if (pipe_ < 0)
        fail("ffmpeg's input is already closed");
    if (const int error = write_all(pipe_, data, size); error != 0)
        fail_writing(error);
}

// The pipe takes references to the caller's pages instead of a copy of their bytes; ffmpeg's
// read() copies them out, as it would the bytes of a copy. A page leaves the pipe once ffmpeg
// has read all of it from there, so the bytes still unread in the pipe (held_bytes) are the
// only ones it can still see of the caller's memory.
void FfmpegSink::lend(const std::uint8_t* data, std::size_t size)
{
    if (pipe_ < 0)
        fail("ffmpeg's input is already closed");
    while (size > 0 && lending_) {
        iovec span{const_cast<std::uint8_t*>(data), size};
        const ssize_t moved = ::vmsplice(pipe_, &span, 1, 0);
        if (moved < 0) {
            if (errno == EINTR)
                continue;
            // A kernel or a sandbox without it: the bytes are copied after all.
            if (errno == ENOSYS || errno == EINVAL || errno == EPERM) {
                lending_ = false;
                break;
            }
            fail_writing(errno);
        }
        lent_ = true;
        data += moved;
        size -= static_cast<std::size_t>(moved);
    }
    if (size > 0)
        write(data, size);
}

std::size_t FfmpegSink::held_bytes() const
{
    if (!lent_ || pipe_ < 0)
        return 0;
    int unread = 0;
    if (::ioctl(pipe_, FIONREAD, &unread) == 0 && unread >= 0)
        return static_cast<std::size_t>(unread);
    return pipe_bytes_;  // the most it can hold
}

void FfmpegSink::finish()
{
    if (pid_ <= 0)
        return;
    // The frames end first: an encoder that stops at their end takes no more sound, and one that
    // reads on takes the rest of it.
    ::close(pipe_);
    pipe_ = -1;
    drain_sound(true);
    if (sound_pipe_ >= 0) {
        ::close(sound_pipe_);
        sound_pipe_ = -1;
    }
    const int status = wait_for_exit();
    const std::string said = last_error_line();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        const std::string how = WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                                  : "signal " + std::to_string(WTERMSIG(status));
        fail("ffmpeg failed (" + how + ")" + (said.empty() ? "" : ": " + said));
    }
    // At the error level ffmpeg says nothing unless something went wrong, even when it exits 0
    // (a trailer it could not write).
    if (!said.empty())
        fail("ffmpeg: " + said);
    struct stat info {};
    if (file_.replaces_by_rename() && ::fstat(file_.descriptor(), &info) == 0 && info.st_size == 0)
        fail("ffmpeg wrote nothing");
    file_.commit();
}

}  // namespace host
