#pragma once
// Where a recording's bytes go: an output file (output_file.h: a file that appears only when
// whole, a device or FIFO written in place, or standard output), or the input of an encoder
// process.
//
// A sink that fails throws HostError ("record: cannot write PATH: REASON"). A sink destroyed
// without finish() (the run failed) leaves nothing behind that looks complete.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "files/output_file.h"

namespace host {

class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Takes a copy of the bytes before it returns.
    virtual void write(const std::uint8_t* data, std::size_t size) = 0;
    // Writes bytes that the caller leaves as they are (neither changed nor handed back to the
    // heap; unmapping them is allowed) until held_bytes() says the sink holds none of them: a
    // sink may hand the pages themselves to a reader. One that cannot copies them, as write().
    virtual void lend(const std::uint8_t* data, std::size_t size) { write(data, size); }
    // How many of the latest bytes written the sink may still read from the caller's memory.
    // Asked on the thread that writes, or on another while no write is under way.
    virtual std::size_t held_bytes() const { return 0; }
    // Flushes and closes; the output is whole only once this has returned.
    virtual void finish() = 0;
};

// The bytes go straight to an output file, which finish() commits.
class FileSink final : public ByteSink {
public:
    // Opens the output at once, so that an unwritable target fails before anything runs.
    FileSink(const std::string& path, const std::string& part) : file_(path, part) {}
    void write(const std::uint8_t* data, std::size_t size) override { file_.write(data, size); }
    void finish() override { file_.commit(); }
    const OutputFile& file() const { return file_; }

private:
    OutputFile file_;
};

}  // namespace host
