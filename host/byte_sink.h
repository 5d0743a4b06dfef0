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

#include "output_file.h"

namespace host {

class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual void write(const std::uint8_t* data, std::size_t size) = 0;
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
