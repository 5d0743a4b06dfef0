#pragma once
// What was put in on the page in the runs before this one, put in again at the same emulated
// moments: a seek replays the run from the start, and a GIF of what the user watched (the GIF
// module, in a worker) replays it the same way. Both read the one list the page keeps, handed
// over as Module.orbiloPage.typedKeys, through this file. Its entries are
//   {ns, usage, down}        a key down or up (page_input.h)
//   {ns, x, y, buttons}      the mouse, in the driver's coordinates
//   {ns, usage, modifiers}   a whole keystroke, as links of an older form carried them

#include <optional>

#include "bios/keyboard.h"
#include "machine/machine.h"
#include "page_input.h"

namespace host {

// The keystroke a key of the page gives with the older links' modifier bits (1 Shift, 2 Ctrl,
// 4 Alt, 8 Caps Lock, 16 Num Lock), from the one key table; none when the PC has no such key.
std::optional<pc::KeyStroke> page_keystroke(int usage, int modifiers);

// Schedules every entry of the page's list on the machine at its moment: keys and the mouse
// through input (which must last as long as the run: it makes the keyboard's repeats).
void schedule_page_replay(pc::Machine& machine, PageInput& input);

}  // namespace host
