#pragma once
// Scripted keys on virtual time, several joined by commas:
//   "esc@12.5s", "a@500ms", "space@f120"  a keystroke typed at that moment (f120: at the vertical
//                                          sync of frame 120 of the VGA's own count, whatever its
//                                          rate), as a typist types it
//   "ctrl+c@2s", "shift+f1@3s"            a key typed with Shift, Ctrl or Alt held round it
//   "press:right@1s", "release:right@2s"  a key held down, the keyboard repeating its make code
//                                          at the typematic rate of power-on, and let go
// A key is esc, enter, space, tab, backspace, up, down, left, right, f1 to f12, one printable
// character, or any key of the keyboard by its name in the key table ("ShiftLeft", "Numpad5",
// "PageUp", in any case) or a short one (shift, ctrl, alt, pgup, pgdn, home, end, ins, del, ...).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "machine/clock.h"
#include "bios/keyboard.h"

namespace pc {
class Machine;
}

namespace host {

struct ScriptedKey {
    enum class Action : std::uint8_t { type, press, release };
    Action action = Action::type;
    pc::KeyStroke key;           // typed as a keystroke when usage is 0
    int usage = 0;               // else this key of the keyboard (bios_keys.h)
    std::array<int, 4> modifiers{};  // held round it while it is typed (0: none)
    pc::Nanoseconds time_ns = 0; // when is_frame is false
    std::int64_t frame = 0;      // when is_frame is true
    bool is_frame = false;
};

// Throws HostError ("--keys: ...") on a malformed script.
std::vector<ScriptedKey> parse_key_script(std::string_view script);
// Has the machine type the script at its moments.
void schedule_key_script(pc::Machine& machine, const std::vector<ScriptedKey>& script);
// "12.5s", "250ms" or a bare number of seconds; throws HostError naming the option.
pc::Nanoseconds parse_duration(std::string_view text, std::string_view option);
// A decimal number as from_chars reads one ("12.5", "-3", "1e3", "nan"): the whole of text or
// false. Written over strtod because the C++ library of the WebAssembly build has no
// floating-point from_chars.
bool parse_decimal(std::string_view text, double& value);
// A key name to its keystroke (esc ... f10, or one character); false when the name is unknown.
bool key_from_name(std::string_view name, pc::KeyStroke& key);
// Any key of the keyboard by name to its USB usage; 0 when no key has the name.
int key_usage_from_name(std::string_view name);

}  // namespace host
