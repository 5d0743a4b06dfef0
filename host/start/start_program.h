#pragma once
// Starting a DOS-style program on the emulated PC: one call splits the command line between the
// front end and the program, parses the front end's options, chooses the front end (a window, or
// headless), plays the program there and gives the process's exit status. pc_run (pc_run.h) is
// its public face.

#include <functional>

#include "options/options.h"

namespace host {

// The program's main, given its own arguments after its name, as a DOS program's main is.
using ProgramEntry = std::function<int(int argc, char** argv)>;

// Returns the program's own status when it ran to its end, 0 when it was stopped by the user or
// a time limit, 1 on a host fault, 2 on bad options. Host faults and bad options are reported on
// standard error in one line.
int start_program(int argc, char** argv, const ProgramInfo& program, const ProgramEntry& main);

}  // namespace host
