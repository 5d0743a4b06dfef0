#pragma once
// Whole files written one after another, such as the numbered frames of a recording, under the
// rules of output_file.h: each file is written under a temporary name in its folder and renamed
// to its own name once complete, so no file that looks whole is ever partly written, and a run
// that fails or is ended by a signal leaves only the files completed before.
//
// A file costs five system calls instead of OutputFile's dozen: the folder is opened once, and
// the temporary of the next file is made when the one before is renamed (so a folder that cannot
// be written fails before the first picture, as an OutputFile opened before the run does). A
// name that already exists (a frame of an earlier run, a link, a device) goes through OutputFile
// itself, which keeps its rules for what it replaces.

#include <cstddef>
#include <memory>
#include <string>

#include "files/output_file.h"

namespace host {

class FileSequence {
public:
    // Makes the temporary of the first file. Failures throw HostError "PART: cannot write PATH: ...".
    FileSequence(const std::string& first_path, std::string part);
    ~FileSequence();
    FileSequence(const FileSequence&) = delete;
    FileSequence& operator=(const FileSequence&) = delete;

    // Writes the whole of the current file, puts it in place and makes the temporary of the next.
    void write_file(const void* data, std::size_t size, const std::string& next_path);
    // Removes the temporary of the file that will not come.
    void finish();

private:
    void open_next(const std::string& path);
    void drop_temporary();
    [[noreturn]] void fail(const std::string& path, int error);

    std::string part_;
    std::string folder_;  // as the path names it, "." when it names none
    int folder_fd_ = -1;
    std::size_t longest_name_ = 0;
    // The file to write next: either made here under a temporary name...
    std::string path_;
    std::string name_;
    std::string temporary_;
    int temporary_fd_ = -1;
    int temporary_slot_ = -1;
    // ...or, when its name already exists, an OutputFile.
    std::unique_ptr<OutputFile> existing_;
};

}  // namespace host
