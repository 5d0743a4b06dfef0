#include "files/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "files/host_error.h"
#include "files/signal_cleanup.h"

namespace host {

namespace {

// How much of the target's name a temporary name keeps, so that it still says what it is for
// while staying far below any folder's longest name.
constexpr std::size_t TemporaryStemBytes = 24;
constexpr int TemporaryTries = 100;

struct SplitPath {
    std::string folder;
    std::string name;
};

SplitPath split_path(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace

// A short name for the temporary file: a dot, the start of the target's name (cut before a
// UTF-8 continuation byte), a dot and six letters or digits.
std::string temporary_name(const std::string& target)
{
    static std::atomic<std::uint64_t> serial{0};
    std::size_t stem = std::min(target.size(), TemporaryStemBytes);
    while (stem > 0 && stem < target.size() && (static_cast<unsigned char>(target[stem]) & 0xC0) == 0x80)
        --stem;
    // splitmix64 over the process, the moment and a counter: unique enough to be retried
    // rarely, and O_EXCL keeps it safe when it is not.
    std::uint64_t x = static_cast<std::uint64_t>(::getpid()) << 32 ^
                      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                      (serial++ * 0x9E3779B97F4A7C15ULL);
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    x ^= x >> 31;
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string name = "." + target.substr(0, stem) + ".";
    for (int i = 0; i < 6; ++i) {
        name += Letters[x % 62];
        x /= 62;
    }
    return name;
}

// The longest name the folder takes.
std::size_t longest_name(int folder_fd)
{
    struct statfs info {};
    if (::fstatfs(folder_fd, &info) == 0 && info.f_namelen > 0)
        return static_cast<std::size_t>(info.f_namelen);
    return NAME_MAX;
}

int create_temporary(int folder_fd, const std::string& target, std::string& temporary, int& slot)
{
    for (int attempt = 0; attempt < TemporaryTries; ++attempt) {
        temporary = temporary_name(target);
        // Registered before it exists, so that no moment is left in which a signal would miss it.
        slot = remember_temporary(folder_fd, temporary);
        const int fd = ::openat(folder_fd, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            return fd;
        const int error = errno;
        forget_temporary(slot);
        slot = -1;
        if (error != EEXIST) {
            errno = error;
            return -1;
        }
    }
    errno = EEXIST;
    return -1;
}

int write_all(int fd, const std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

OutputFile::OutputFile(std::string path, std::string part) : path_(std::move(path)), part_(std::move(part))
{
    if (path_.empty())
        throw HostError(part_ + ": the file name is empty");
    if (path_ == "-") {
        standard_output_ = true;
        fd_ = STDOUT_FILENO;
        return;
    }
    const SplitPath split = split_path(path_);
    if (split.name.empty() || split.name == "." || split.name == "..")
        fail(EISDIR);
    struct stat target {};
    if (::stat(path_.c_str(), &target) == 0) {
        if (S_ISDIR(target.st_mode))
            fail(EISDIR);
        if (!S_ISREG(target.st_mode)) {
            open_in_place();
            return;
        }
        // A regular file, perhaps behind links: the file itself is replaced, the links stay.
        if (::access(path_.c_str(), W_OK) != 0)
            fail(errno);
        char* resolved = ::realpath(path_.c_str(), nullptr);
        if (resolved == nullptr)
            fail(errno);
        const SplitPath real = split_path(resolved);
        std::free(resolved);
        open_replacing(real.folder, real.name, static_cast<int>(target.st_mode & 07777));
        keep_owner(target);
        return;
    }
    if (errno != ENOENT)
        fail(errno);
    struct stat link {};
    if (::lstat(path_.c_str(), &link) == 0)
        throw HostError(part_ + ": cannot write " + path_ + ": not writing through a symbolic link to a missing file");
    open_replacing(split.folder, split.name, -1);
}

void OutputFile::open_in_place()
{
    // No O_TRUNC: a device or a pipe has nothing to truncate. A FIFO waits here for its reader,
    // and says so when there is none yet, so that a run that seems to hang tells why.
    fd_ = ::open(path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0 && errno == ENXIO) {
        std::fprintf(stderr, "%s: %s: waiting for a program to read the FIFO %s\n", program_invocation_short_name,
                     part_.c_str(), one_line(path_).c_str());
        do
            fd_ = ::open(path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        while (fd_ < 0 && errno == EINTR);
    } else if (fd_ >= 0) {
        const int flags = ::fcntl(fd_, F_GETFL);
        if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0)
            fail(errno);
    }
    if (fd_ < 0)
        fail(errno);
}

void OutputFile::open_replacing(const std::string& folder, const std::string& name, int mode)
{
    folder_fd_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder_fd_ < 0)
        fail(errno);
    name_ = name;
    if (name_.size() > longest_name(folder_fd_))
        fail(ENAMETOOLONG);
    fd_ = create_temporary(folder_fd_, name_, temporary_, temporary_slot_);
    if (fd_ < 0)
        fail(errno);
    if (mode >= 0 && ::fchmod(fd_, static_cast<mode_t>(mode)) != 0)
        fail(errno);
}

// The new file takes the replaced one's owner and group, as an editor keeps them when it saves
// by renaming: its owner could no longer read a file of mode 640 that became root's. A process
// may give a file away only as root, and only to a group it is in otherwise; what it may not
// keep is said on standard error, and the file is written anyway.
void OutputFile::keep_owner(const struct stat& target)
{
    struct stat made {};
    if (::fstat(fd_, &made) != 0 || (made.st_uid == target.st_uid && made.st_gid == target.st_gid))
        return;
    if (::fchown(fd_, target.st_uid, target.st_gid) == 0) {
        // Changing the owner clears the set-user-ID and set-group-ID bits: put the mode back.
        if (::fchmod(fd_, target.st_mode & 07777) != 0)
            fail(errno);
        return;
    }
    const int error = errno;
    const bool group_kept = made.st_gid == target.st_gid || ::fchown(fd_, static_cast<uid_t>(-1), target.st_gid) == 0;
    std::fprintf(
        stderr, "%s: %s: warning: replacing %s gives it a new owner (user %u%s): %s\n", program_invocation_short_name,
        part_.c_str(), one_line(path_).c_str(), static_cast<unsigned>(made.st_uid),
        group_kept ? ", the group kept" : (", group " + std::to_string(made.st_gid)).c_str(), std::strerror(error));
}

OutputFile::~OutputFile()
{
    if (!committed_)
        close_and_remove();
    if (folder_fd_ >= 0)
        ::close(folder_fd_);
}

void OutputFile::close_and_remove()
{
    if (fd_ >= 0 && !standard_output_)
        ::close(fd_);
    fd_ = -1;
    if (temporary_slot_ >= 0) {
        ::unlinkat(folder_fd_, temporary_.c_str(), 0);
        forget_temporary(temporary_slot_);
        temporary_slot_ = -1;
    }
}

std::string OutputFile::cannot_write() const
{
    return standard_output_ ? "cannot write to standard output" : "cannot write " + path_;
}

// Also from the constructor, whose destructor does not run: everything is closed here.
void OutputFile::fail(int error)
{
    close_and_remove();
    if (folder_fd_ >= 0)
        ::close(folder_fd_);
    folder_fd_ = -1;
    throw HostError(part_ + ": " + cannot_write() + ": " + std::strerror(error));
}

bool OutputFile::seekable() const { return fd_ >= 0 && ::lseek(fd_, 0, SEEK_CUR) != -1; }

// Reserves at least as much again as was written so far (1 MiB to 64 MiB at a time), past the
// end of the file so that its size still shows what was written. This lets the file system hand
// out a long recording's blocks in a few large extents. A reservation that fails (no such
// support, or too little room for the step) ends reserving: the writes themselves then say
// whether the disk is full.
void OutputFile::reserve_for(std::size_t size)
{
    constexpr std::uint64_t SmallestStep = std::uint64_t{1} << 20;
    constexpr std::uint64_t LargestStep = std::uint64_t{64} << 20;
    if (!reserving_ || folder_fd_ < 0 || written_ + size <= reserved_)
        return;
    const std::uint64_t step = std::max<std::uint64_t>(std::clamp(written_, SmallestStep, LargestStep), size);
    if (::fallocate(fd_, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(reserved_), static_cast<off_t>(step)) != 0) {
        reserving_ = false;
        return;
    }
    reserved_ += step;
}

void OutputFile::write(const void* data, std::size_t size)
{
    if (fd_ < 0 || committed_)
        throw HostError(part_ + ": " + cannot_write() + ": the file is already closed");
    reserve_for(size);
    if (const int error = write_all(fd_, static_cast<const std::uint8_t*>(data), size); error != 0)
        fail(error);
    written_ += size;
}

void OutputFile::commit()
{
    if (committed_)
        return;
    if (fd_ < 0)
        throw HostError(part_ + ": " + cannot_write() + ": the file is already closed");
    if (standard_output_) {
        committed_ = true;
        return;
    }
    if (reserved_ > written_ && ::ftruncate(fd_, static_cast<off_t>(written_)) != 0)
        fail(errno);
    // A full disk may show only now, when the file system gives up the last blocks.
    const int closed = ::close(fd_);
    const int close_error = errno;
    fd_ = -1;
    if (closed != 0)
        fail(close_error);
    if (temporary_slot_ >= 0) {
        if (::renameat(folder_fd_, temporary_.c_str(), folder_fd_, name_.c_str()) != 0)
            fail(errno);
        forget_temporary(temporary_slot_);
        temporary_slot_ = -1;
    }
    committed_ = true;
}

namespace {

std::optional<std::pair<dev_t, ino_t>> file_identity(const struct stat& info)
{
    if (S_ISREG(info.st_mode) || S_ISFIFO(info.st_mode))
        return std::pair{info.st_dev, info.st_ino};
    return std::nullopt;
}

}  // namespace

std::string resolved_path(const std::string& path)
{
    if (char* whole = ::realpath(path.c_str(), nullptr)) {
        std::string resolved = whole;
        std::free(whole);
        return resolved;
    }
    const SplitPath split = split_path(path);
    if (char* folder = ::realpath(split.folder.c_str(), nullptr)) {
        std::string resolved = std::string(folder) + (std::string_view(folder) == "/" ? "" : "/") + split.name;
        std::free(folder);
        return resolved;
    }
    return path;
}

void check_outputs_spare(const std::vector<NamedOutput>& outputs, const std::vector<NamedOutput>& inputs)
{
    struct stat info {};
    for (const NamedOutput& input : inputs) {
        if (input.path == "-")
            continue;
        const std::string resolved = resolved_path(input.path);
        const std::optional<std::pair<dev_t, ino_t>> file =
            ::stat(input.path.c_str(), &info) == 0 ? file_identity(info) : std::nullopt;
        for (const NamedOutput& output : outputs) {
            if (output.path == "-")
                continue;
            const bool same = resolved_path(output.path) == resolved ||
                              (file && ::stat(output.path.c_str(), &info) == 0 && file_identity(info) == file);
            if (same)
                throw HostError(output.option + " '" + output.path + "' names the file the program reads, '" +
                                input.path + "'; it would be replaced");
        }
    }
}

void check_distinct_outputs(const std::vector<NamedOutput>& outputs)
{
    struct Seen {
        const NamedOutput* output;
        std::string resolved;
        std::optional<std::pair<dev_t, ino_t>> file;
    };
    std::vector<Seen> seen;
    struct stat info {};
    std::optional<std::pair<dev_t, ino_t>> standard_output;
    if (::fstat(STDOUT_FILENO, &info) == 0)
        standard_output = file_identity(info);
    const auto quoted = [](const NamedOutput& o) { return o.option + " '" + o.path + "'"; };
    for (const NamedOutput& output : outputs) {
        Seen entry{&output, output.path == "-" ? "-" : resolved_path(output.path), std::nullopt};
        if (output.path == "-") {
            entry.file = standard_output;
        } else if (::stat(output.path.c_str(), &info) == 0) {
            if (S_ISCHR(info.st_mode))
                continue;  // a terminal, /dev/null: each output is written in place, in turn
            entry.file = file_identity(info);
        }
        if (output.path != "-" && entry.file && entry.file == standard_output)
            throw HostError(quoted(output) + " is where standard output goes: name it - instead");
        for (const Seen& earlier : seen)
            if (earlier.resolved == entry.resolved || (entry.file && earlier.file == entry.file))
                throw HostError(quoted(output) + " names the same file as " + quoted(*earlier.output));
        seen.push_back(std::move(entry));
    }
}

}  // namespace host
