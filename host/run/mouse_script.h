#pragma once
// A scripted mouse on virtual time: "move:160,100@1s", "click:left@2s" (a press and, 100 ms
// later, its release), "press:right@f120", "release:right@3.5s", several joined by commas.
// Positions are pixels of the screen of the mode shown when the event comes (320 x 200 in mode
// 13h, 640 x 480 in mode 12h, 720 x 400 in text mode: 9 to a column, 16 to a row), as a picture
// of the run shows it; buttons left, right, middle; times as --keys has them.

#include <cstdint>
#include <string_view>
#include <vector>

#include "machine/clock.h"

namespace pc {
class Machine;
}

namespace host {

struct ScriptedMouse {
    enum class Action : std::uint8_t { move, press, release, click } action = Action::move;
    int x = 0, y = 0;         // move
    std::uint8_t button = 0;  // press, release, click: the driver's button bit
    pc::Nanoseconds time_ns = 0;
    std::int64_t frame = 0;
    bool is_frame = false;
};

// Throws HostError ("--mouse: ...") on a malformed script.
std::vector<ScriptedMouse> parse_mouse_script(std::string_view script);
// Puts the script on the machine's schedule: the pointer starts where the driver puts its cursor
// (the middle of the screen) with no button down; a click holds its button for 100 ms.
void schedule_mouse_script(pc::Machine& machine, const std::vector<ScriptedMouse>& script);

}  // namespace host
