#pragma once
// What a signal that ends the run must undo, and the handlers that undo it.
//
// While a SignalCleanup lives, SIGINT, SIGTERM and SIGHUP stop every encoder process registered
// here (SIGKILL, then waited for, so that it writes nothing more), remove every temporary file
// registered here, say so in one line on standard error, and end the process by the same signal,
// so that its parent sees how it ended (a shell shows 130, 143, 129). A signal that was ignored
// when the run started stays ignored, as under nohup, but for SIGINT in a run that leads its own
// process group (started by setsid, where no terminal's Ctrl-C for another job can reach it). SIGPIPE is ignored: a
// reader that goes away shows as EPIPE on the write, which the writer reports as a failure of the run.
//
// The handler does only what is async-signal-safe: it reads fixed slots through lock-free atomics
// and calls kill, waitpid, unlinkat, write and raise. Registering and forgetting take no lock
// either, so any thread may do it at any time.

#include <sys/types.h>

#include <string>
#include <string_view>

namespace host {

class SignalCleanup {
public:
    explicit SignalCleanup(std::string_view program_name);
    // Puts back the dispositions found at the start.
    ~SignalCleanup();
    SignalCleanup(const SignalCleanup&) = delete;
    SignalCleanup& operator=(const SignalCleanup&) = delete;
};

// A temporary file, named relative to an open folder, to remove if a signal ends the run. The
// name must be short (TemporaryNameMax bytes at most). Returns a slot for forget_temporary, or
// throws HostError when too many are registered at once.
constexpr std::size_t TemporaryNameMax = 47;
int remember_temporary(int folder_fd, std::string_view name);
void forget_temporary(int slot);

// Whether standard error holds a line not yet ended (a progress bar): the signal's message then
// starts on a line of its own.
void note_line_open_on_stderr(bool open);

// Ending the process where the run cannot be unwound (a program thread that will not stop, a
// display connection gone under the window): stops the encoders and removes the temporaries
// registered here, as a signal would, says "PROGRAM: WHY" in one line on standard error (adding
// that files were removed, if any were) and exits at once. end_at_once exits with 0, or 1 when an
// output was left unwritten; fail_at_once with 1.
[[noreturn]] void end_at_once(const std::string& why);
[[noreturn]] void fail_at_once(const std::string& why);

// An encoder process to stop if a signal ends the run; -1 when every slot is taken.
int remember_child(pid_t pid);
void forget_child(int slot);

}  // namespace host
