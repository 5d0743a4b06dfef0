#pragma once
// A run that starts again from the start in a fresh process, to show another moment: the
// window's seek. A run is a function of virtual time and its keys, so replaying it on virtual
// time up to the moment, with the keys typed so far at the times they were typed, shows that
// moment as it would have come; a fresh process gives the program its globals as they were at
// its start, as a DOS program had them each time it was run.

#include <string>
#include <vector>

#include "machine/clock.h"
#include "options/options.h"
#include "run/key_script.h"

namespace host {

// Thrown by a front end once its run is wound up (its outputs unwritten and removed, its window
// closed); start_program catches it and starts the program again.
struct RestartRequest {
    pc::Nanoseconds start_at_ns = 0;
    // The keys typed in the window before the moment, at their times. A --keys script stays as
    // it was given, before the moment and after.
    std::vector<ScriptedKey> typed_keys;
    // Options of the front end dropped from the words given ("--speed"), and the words added in
    // their place ("--speed", "2").
    std::vector<std::string> dropped;
    std::vector<std::string> added;
};

// The command line of the restart: the program's name, the front end's words less --start-at,
// --typed-keys and the options dropped, then --start-at, --typed-keys and the words added, then
// "--" and the program's own words as they were.
std::vector<std::string> restart_arguments(const SplitArguments& split, const RestartRequest& request);
// Replaces the process with the restart; returns only when that fails, with the message (the
// caller's status is 1).
std::string restart_program(const SplitArguments& split, const RestartRequest& request);

}  // namespace host
