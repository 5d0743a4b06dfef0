#pragma once
// Starting a DOS-style program on the emulated PC: one call parses the front end's options,
// builds the machine, binds it for the program's free functions, runs the program in a window or
// headless, and gives the process's exit status.

#include <functional>

#include "options.h"

namespace host {

using ProgramMain = std::function<void()>;

// Returns 0 when the program ran (or was stopped by the user or a time limit), 1 on a host fault
// or when a requested output was not written, 2 on bad options. Host faults and bad options are
// reported on standard error in one line that starts with the program's name. SIGINT, SIGTERM
// and SIGHUP remove what is not yet written and end the process by that signal
// (signal_cleanup.h).
int run_dos_program(int argc, char** argv, const ProgramInfo& program, const ProgramMain& main);

}  // namespace host
