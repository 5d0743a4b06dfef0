#pragma once
// Where a recording's bytes go: a file that appears only when whole, standard output, or the
// input of an encoder process.
//
// A sink that fails throws HostError ("record: cannot write PATH: REASON"). A sink destroyed
// without finish() (the run failed) leaves nothing behind that looks complete.

#include <signal.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace host {

class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual void write(const std::uint8_t* data, std::size_t size) = 0;
    // Flushes and closes; the output is whole only once this has returned.
    virtual void finish() = 0;
};

// Writes all of the bytes to a descriptor, retrying after signals and short writes; returns 0 or
// the errno of the failure.
int write_all(int fd, const std::uint8_t* data, std::size_t size);

// A file written under a temporary name beside its target and renamed over it by finish().
// Space is reserved ahead of the writes in growing steps, which lets the file system hand out
// its blocks in a few large extents rather than page by page; finish() gives back what was not
// used.
class AtomicFile final : public ByteSink {
public:
    // Creates the temporary file at once, so an unwritable target fails before anything runs.
    AtomicFile(std::string path, std::string part);
    ~AtomicFile() override;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    void write(const std::uint8_t* data, std::size_t size) override;
    void finish() override;
    const std::string& path() const { return path_; }

private:
    [[noreturn]] void fail(int error);
    void reserve_for(std::size_t size);

    std::string path_;
    std::string part_;  // names the option in errors: "record", "frame-hashes"
    std::string temp_;
    int fd_ = -1;
    std::uint64_t written_ = 0;
    std::uint64_t reserved_ = 0;
    bool reserving_ = true;
};

// Ignores SIGPIPE while it lives, so that a reader that goes away shows as EPIPE on a write, to
// be reported, rather than ending the process silently.
class BrokenPipeIgnored {
public:
    BrokenPipeIgnored();
    ~BrokenPipeIgnored();
    BrokenPipeIgnored(const BrokenPipeIgnored&) = delete;
    BrokenPipeIgnored& operator=(const BrokenPipeIgnored&) = delete;

private:
    struct sigaction previous_ {};
};

// Standard output, for a stream read by another program.
class StandardOutput final : public ByteSink {
public:
    void write(const std::uint8_t* data, std::size_t size) override;
    void finish() override {}

private:
    BrokenPipeIgnored broken_pipe_;
};

// A temporary name beside path, unique to this process and call, ending in extension.
std::string temporary_name_for(const std::string& path, const std::string& extension = "");

}  // namespace host
