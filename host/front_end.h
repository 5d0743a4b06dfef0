#pragma once
// The front ends: what shows the emulated machine to a user and feeds its keyboard. Each runs
// the program through the run skeleton (run.h) and returns the exit status.

#include "machine.h"
#include "options.h"
#include "run.h"

namespace host {

// Runs main on a machine on virtual time with no display (record/headless.cpp).
int run_headless(const RunOptions& options, const ProgramInfo& program, const ProgramMain& main);

// The machine of a headless run: virtual time, starting at noon unless --start-time says otherwise.
pc::MachineConfig headless_machine_config(const RunOptions& options);

// Runs main on a machine on real time in an SDL2 window (window/window.cpp). Throws HostError,
// naming --headless, when no window can be opened.
int run_window(const RunOptions& options, const ProgramInfo& program, const ProgramMain& main);

}  // namespace host
