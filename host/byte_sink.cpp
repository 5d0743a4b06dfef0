#include "byte_sink.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host_error.h"

namespace host {

BrokenPipeIgnored::BrokenPipeIgnored()
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &previous_);
}

BrokenPipeIgnored::~BrokenPipeIgnored() { sigaction(SIGPIPE, &previous_, nullptr); }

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

std::string temporary_name_for(const std::string& path, const std::string& extension)
{
    static std::atomic<unsigned long> serial{0};
    return path + ".partial-" + std::to_string(::getpid()) + "-" + std::to_string(serial++) + extension;
}

AtomicFile::AtomicFile(std::string path, std::string part)
    : path_(std::move(path)), part_(std::move(part)), temp_(temporary_name_for(path_))
{
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0)
        throw HostError(part_ + ": cannot write " + path_ + ": " + std::strerror(errno));
}

AtomicFile::~AtomicFile()
{
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(temp_.c_str());
    }
}

void AtomicFile::fail(int error)
{
    ::close(fd_);
    fd_ = -1;
    ::unlink(temp_.c_str());
    throw HostError(part_ + ": cannot write " + path_ + ": " + std::strerror(error));
}

// Reserves at least as much again as was written so far (1 MiB to 64 MiB at a time), past the
// end of the file so that its size still shows what was written. A reservation that fails (no
// such support, or too little room for the step) ends reserving: the writes themselves then say
// whether the disk is full.
void AtomicFile::reserve_for(std::size_t size)
{
    constexpr std::uint64_t SmallestStep = std::uint64_t{1} << 20;
    constexpr std::uint64_t LargestStep = std::uint64_t{64} << 20;
    if (!reserving_ || written_ + size <= reserved_)
        return;
    const std::uint64_t step = std::max<std::uint64_t>(std::clamp(written_, SmallestStep, LargestStep), size);
    if (::fallocate(fd_, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(reserved_), static_cast<off_t>(step)) != 0) {
        reserving_ = false;
        return;
    }
    reserved_ += step;
}

void AtomicFile::write(const std::uint8_t* data, std::size_t size)
{
    if (fd_ < 0)
        throw HostError(part_ + ": cannot write " + path_ + ": the file is already closed");
    reserve_for(size);
    if (const int error = write_all(fd_, data, size); error != 0)
        fail(error);
    written_ += size;
}

void AtomicFile::finish()
{
    if (fd_ < 0)
        return;
    if (reserved_ > written_ && ::ftruncate(fd_, static_cast<off_t>(written_)) != 0)
        fail(errno);
    // A full disk may show only now, when the file system gives up the last blocks.
    if (::close(fd_) != 0) {
        const int error = errno;
        fd_ = -1;
        ::unlink(temp_.c_str());
        throw HostError(part_ + ": cannot write " + path_ + ": " + std::strerror(error));
    }
    fd_ = -1;
    if (std::rename(temp_.c_str(), path_.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp_.c_str());
        throw HostError(part_ + ": cannot write " + path_ + ": " + std::strerror(error));
    }
}

void StandardOutput::write(const std::uint8_t* data, std::size_t size)
{
    if (const int error = write_all(STDOUT_FILENO, data, size); error != 0)
        throw HostError(std::string("record: cannot write to standard output: ") + std::strerror(error));
}

}  // namespace host
