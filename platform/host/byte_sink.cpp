/*
 * Writes output bytes to host files and standard output, and turns a failed system call into a
 * HostError. AtomicFile collects its bytes under a temporary name and gives them the real name in
 * finish; destroyed before that, it removes them. An fd_ of 0 or more means that the temporary
 * file is open and still has to be cleaned up.
 */
#include "byte_sink.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host_error.h"

namespace host {

BrokenPipeIgnored::BrokenPipeIgnored()
{
    // With SIGPIPE ignored, a write to a pipe whose reader has gone returns EPIPE instead of
    // ending the process. The former action is kept for the destructor.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &previous_);
}

BrokenPipeIgnored::~BrokenPipeIgnored() { sigaction(SIGPIPE, &previous_, nullptr); }

int write_all(int fd, const std::uint8_t* data, std::size_t size)
{
    // write may take just part of the data, so the loop goes on from where it stopped.
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            // A signal came before any byte was written: the same write is tried again.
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
    // The process id keeps processes apart, the serial keeps calls within one process apart, on
    // any thread.
    static std::atomic<unsigned long> serial{0};
    return path + ".partial-" + std::to_string(::getpid()) + "-" + std::to_string(serial++) + extension;
}

AtomicFile::AtomicFile(std::string path, std::string part)
    : path_(std::move(path)), part_(std::move(part)), temp_(temporary_name_for(path_))
{
    // O_EXCL makes the open fail if the name exists, so another file is never overwritten.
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

// The error comes as an argument because close and unlink may change errno.
void AtomicFile::fail(int error)
{
    ::close(fd_);
    fd_ = -1;
    ::unlink(temp_.c_str());
    throw HostError(part_ + ": cannot write " + path_ + ": " + std::strerror(error));
}

void AtomicFile::write(const std::uint8_t* data, std::size_t size)
{
    if (fd_ < 0)
        throw HostError(part_ + ": cannot write " + path_ + ": the file is already closed");
    if (const int error = write_all(fd_, data, size); error != 0)
        fail(error);
}

void AtomicFile::finish()
{
    if (fd_ < 0)
        return;
    // A full disk may show only now, when the file system gives up the last blocks.
    if (::close(fd_) != 0) {
        const int error = errno;
        fd_ = -1;
        ::unlink(temp_.c_str());
        throw HostError(part_ + ": cannot write " + path_ + ": " + std::strerror(error));
    }
    fd_ = -1;
    // The temporary file lies beside the target, so the rename stays in one directory and replaces
    // an older file in one step.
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
