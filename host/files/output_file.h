#pragma once
// Every file the front ends write (pictures, snapshots, frame hashes, recordings, screenshots)
// goes through here, so that they all keep the same rules:
//
//   -                 standard output, written in place.
//   a new name, or an existing regular file (a symbolic link is followed to it)
//                     written under a short temporary name in the target's folder,
//                     ".NAME.XXXXXX", and renamed over the target by commit(). Until then the
//                     target is untouched; an output destroyed without commit() (a failed run),
//                     or a signal that ends the run (signal_cleanup.h), removes the temporary.
//                     A file that is replaced keeps its permissions, and its owner and
//                     group where the process may give them (else a warning says so).
//   a character or block device, a FIFO, another special file
//                     opened and written in place: never replaced, never truncated.
//   a directory, a link to nothing, a name too long for its folder
//                     refused when the output is opened.
//
// Outputs are opened before the run, so that a path that cannot be written fails before the
// program starts. Failures throw HostError "PART: cannot write PATH: REASON", PART naming the
// option ("png", "snapshot", "record", "frame-hashes", "screenshot").

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct stat;

namespace host {

class OutputFile {
public:
    OutputFile(std::string path, std::string part);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void write(const void* data, std::size_t size);
    // Completes the output: the bytes are flushed and the file is in place once this returns.
    void commit();

    // The open descriptor, for an encoder process that writes the output itself.
    int descriptor() const { return fd_; }
    // Whether the output can seek (a file or a device such as /dev/null; not a pipe).
    bool seekable() const;
    bool replaces_by_rename() const { return folder_fd_ >= 0; }
    bool committed() const { return committed_; }
    const std::string& path() const { return path_; }
    const std::string& part() const { return part_; }
    // "cannot write PATH" as the messages name it ("cannot write to standard output" for -).
    std::string cannot_write() const;

private:
    void open_replacing(const std::string& folder, const std::string& name, int mode);
    void open_in_place();
    void keep_owner(const struct stat& target);
    [[noreturn]] void fail(int error);
    void reserve_for(std::size_t size);
    void close_and_remove();

    std::string path_;
    std::string part_;
    int fd_ = -1;
    bool standard_output_ = false;
    int folder_fd_ = -1;  // the target's folder, when written under a temporary name
    std::string name_;    // the target's name in that folder
    std::string temporary_;
    int temporary_slot_ = -1;
    std::uint64_t written_ = 0;
    std::uint64_t reserved_ = 0;
    bool reserving_ = true;
    bool committed_ = false;
};

// Writes all of the bytes to a descriptor, retrying after signals and short writes; returns 0 or
// the errno of the failure.
int write_all(int fd, const std::uint8_t* data, std::size_t size);

// The temporary name a file named target is written under: a dot, the start of the target's
// name, a dot and six letters or digits. Unique enough to be retried rarely; create it O_EXCL.
std::string temporary_name(const std::string& target);
// Creates the temporary file of target (a name in the open folder) under a new temporary_name,
// registered for the signal cleanup before it exists. Returns its descriptor with temporary and
// slot (for forget_temporary) set, or -1 with errno set and slot -1.
int create_temporary(int folder_fd, const std::string& target, std::string& temporary, int& slot);
// The longest name the open folder takes.
std::size_t longest_name(int folder_fd);

// An output named by an option, for the check below.
struct NamedOutput {
    std::string option;  // "--png", "--snapshot", ...
    std::string path;
};

// The path with its folder's links and dots resolved (the whole path's when it exists); as given
// when its folder does not exist.
std::string resolved_path(const std::string& path);

// Throws HostError when two outputs name the same file: the same path once resolved, the same
// regular file or FIFO by device and inode (hard links, links, ./x and x), standard output twice,
// or a file that is also where standard output goes (the program's console text, unless an
// output is -).
// Devices such as /dev/null may take more than one output.
void check_distinct_outputs(const std::vector<NamedOutput>& outputs);
// Throws HostError when an output names one of the inputs, by resolved path or as the same
// regular file or FIFO: writing it would replace what the run reads.
void check_outputs_spare(const std::vector<NamedOutput>& outputs, const std::vector<NamedOutput>& inputs);

}  // namespace host
