#pragma once
// The front ends: what shows the emulated machine to a user and feeds its keyboard.

#include "machine.h"
#include "options.h"
#include "picture_outputs.h"
#include "runner.h"

namespace host {

// Runs main on a machine on virtual time with no display. Returns the exit status.
int run_headless(const RunOptions& options, const ProgramInfo& program, const ProgramMain& main);

// The machine of a headless run: virtual time, starting at noon unless --start-time says otherwise.
pc::MachineConfig headless_machine_config(const RunOptions& options);

// Runs main on a machine on real time in an SDL2 window. Returns the exit status; throws
// HostError, naming --headless, when no window can be opened.
int run_window(const RunOptions& options, const ProgramInfo& program, const ProgramMain& main);

// Schedules what the options ask of every front end (scripted keys, snapshots).
void schedule_options(pc::Machine& machine, const RunOptions& options, PictureOutputs& pictures);

// Throws HostError when the program's text could not be written to the host's standard output.
void check_console_output(const pc::Machine& machine);

// A line on standard error, starting with the program's name, that says why a run ended early,
// or nothing.
void report_stop(const pc::MachineStopped& stop, const RunOptions& options, const ProgramInfo& program);

}  // namespace host
