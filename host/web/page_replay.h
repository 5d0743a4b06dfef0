#pragma once
// What the page typed in the runs before this one, typed again at the same emulated moments: a
// seek replays the run from the start, and a GIF of what the user watched (the GIF module, in a
// worker) replays it the same way. Both read the one list the page keeps (page.js's `typed`,
// handed over as Module.orbiloPage.typedKeys) through this file.

#include <optional>

#include "bios/keyboard.h"
#include "machine/machine.h"

namespace host {

// The keystroke a key of the page gives with the page's modifier bits (1 Shift, 2 Ctrl, 4 Alt,
// 8 Caps Lock, 16 Num Lock), from the one key table; none when the PC has no such key.
std::optional<pc::KeyStroke> page_keystroke(int usage, int modifiers);

// Schedules every input of the page's list on the machine at its moment.
void schedule_page_replay(pc::Machine& machine);

}  // namespace host
