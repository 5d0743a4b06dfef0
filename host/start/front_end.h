#pragma once
// The front ends: what shows the emulated machine to a user and feeds its keyboard. Each plays
// the program through the run skeleton (run/run_skeleton.h) and returns the exit status.
//
// The names along the way say what each step does: pc_run (the library's public call) starts the
// program (start_program.h: the command line, --help, the options), which plays it in the front
// end chosen for it (play_in_chosen_front_end), in a window (play_in_window) or headless
// (play_headless); every front end wraps the program's own main (call_program) in one RunSkeleton.

#include <functional>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "options/options.h"
#include "run/run_skeleton.h"

namespace host {

// What this build's front ends cannot do with the options, as a bad option (HostError): natively
// a --record name of no format it knows; in the WebAssembly build any --record.
void check_front_end_options(const RunOptions& options);

// The keys of this build's front end for --help: the window's own (window_keys.h) natively, none
// in a batch tool's build.
std::vector<KeyHelp> front_end_keys();

// Chooses the front end and plays main there: natively a window, or headless when asked, when
// recording or for a batch program (choice/window_or_headless.cpp); in the WebAssembly build the
// page's canvas, or headless under Node (web/web_front_end.cpp); in a batch tool's build the bare
// machine on virtual time, with neither wing linked in (choice/batch.cpp).
int play_in_chosen_front_end(const RunOptions& options, const ProgramInfo& program, const ProgramMain& main);

// A window's seek: the program starts again from its start in a fresh process, to show another
// moment (window/restart.h). The window throws it once its run is wound up (its outputs unwritten
// and removed, its window closed); start_program catches it and calls restart_program.
struct RestartRequest {
    pc::Nanoseconds start_at_ns = 0;
    // The keys typed in the window before the moment, at their times. A --keys script stays as
    // it was given, before the moment and after.
    std::vector<TypedKeyEvent> typed_keys;
    // Options of the front end dropped from the words given ("--speed"), and the words added in
    // their place ("--speed", "2").
    std::vector<std::string> dropped;
    std::vector<std::string> added;
};

// Replaces the process with the program started again for a seek; returns only when that fails,
// with the message. Only a window asks for it (window/restart.cpp); the other choices say they
// cannot.
std::string restart_program(const SplitArguments& split, const RestartRequest& request);

// Plays main on a machine on virtual time with no display (record/headless.cpp). inputs, when
// given, schedules more input on the machine before the program starts, after the scripted keys
// and mouse (the page's GIF module: what was typed on the page).
int play_headless(const RunOptions& options, const ProgramInfo& program, const ProgramMain& main,
                  const std::function<void(pc::Machine&)>& inputs = {});

// Plays main on a machine on real time in an SDL2 window (window/window.cpp). Throws HostError,
// naming --headless, when no window can be opened.
int play_in_window(const RunOptions& options, const ProgramInfo& program, const ProgramMain& main);

}  // namespace host
