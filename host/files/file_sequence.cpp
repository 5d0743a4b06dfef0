#include "files/file_sequence.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "files/host_error.h"
#include "files/signal_cleanup.h"

namespace host {

namespace {

std::string folder_of(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

FileSequence::FileSequence(const std::string& first_path, std::string part) : part_(std::move(part))
{
    try {
        open_next(first_path);
    } catch (...) {
        // No destructor runs for a constructor that throws.
        if (folder_fd_ >= 0)
            ::close(folder_fd_);
        throw;
    }
}

FileSequence::~FileSequence()
{
    drop_temporary();
    if (folder_fd_ >= 0)
        ::close(folder_fd_);
}

void FileSequence::fail(const std::string& path, int error)
{
    drop_temporary();
    throw HostError(part_ + ": cannot write " + path + ": " + std::strerror(error));
}

void FileSequence::drop_temporary()
{
    existing_.reset();
    if (temporary_fd_ >= 0)
        ::close(temporary_fd_);
    temporary_fd_ = -1;
    if (temporary_slot_ >= 0) {
        ::unlinkat(folder_fd_, temporary_.c_str(), 0);
        forget_temporary(temporary_slot_);
        temporary_slot_ = -1;
    }
}

void FileSequence::open_next(const std::string& path)
{
    path_ = path;
    name_ = name_of(path);
    // The numbers may sit in the folder's name too: a new folder is opened when it changes.
    if (const std::string folder = folder_of(path); folder_fd_ < 0 || folder != folder_) {
        if (folder_fd_ >= 0)
            ::close(folder_fd_);
        folder_ = folder;
        folder_fd_ = ::open(folder_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (folder_fd_ < 0)
            fail(path, errno);
        longest_name_ = longest_name(folder_fd_);
    }
    if (name_.empty() || name_ == "." || name_ == "..")
        fail(path, EISDIR);
    if (name_.size() > longest_name_)
        fail(path, ENAMETOOLONG);
    struct stat target {};
    if (::fstatat(folder_fd_, name_.c_str(), &target, AT_SYMLINK_NOFOLLOW) == 0) {
        existing_ = std::make_unique<OutputFile>(path, part_);
        return;
    }
    if (errno != ENOENT)
        fail(path, errno);
    temporary_fd_ = create_temporary(folder_fd_, name_, temporary_, temporary_slot_);
    if (temporary_fd_ < 0)
        fail(path, errno);
}

void FileSequence::write_file(const void* data, std::size_t size, const std::string& next_path)
{
    if (existing_) {
        existing_->write(data, size);
        existing_->commit();
        existing_.reset();
    } else {
        if (temporary_fd_ < 0)
            throw HostError(part_ + ": cannot write " + path_ + ": the sequence is already finished");
        if (const int error = write_all(temporary_fd_, static_cast<const std::uint8_t*>(data), size); error != 0)
            fail(path_, error);
        // A full disk may show only now, when the file system gives up the last blocks.
        const int closed = ::close(temporary_fd_);
        const int close_error = errno;
        temporary_fd_ = -1;
        if (closed != 0)
            fail(path_, close_error);
        if (::renameat(folder_fd_, temporary_.c_str(), folder_fd_, name_.c_str()) != 0)
            fail(path_, errno);
        forget_temporary(temporary_slot_);
        temporary_slot_ = -1;
    }
    open_next(next_path);
}

void FileSequence::finish() { drop_temporary(); }

}  // namespace host
