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
#include "start/front_end.h"

namespace host {

// Typed keys as --typed-keys takes them, to the nanosecond.
std::string typed_keys_text(const std::vector<TypedKeyEvent>& keys);
// The command line of the restart: the program's name, the front end's words less --start-at,
// --typed-keys and the options dropped, then --start-at, --typed-keys and the words added, then
// "--" and the program's own words as they were.
std::vector<std::string> restart_arguments(const SplitArguments& split, const RestartRequest& request);

}  // namespace host
