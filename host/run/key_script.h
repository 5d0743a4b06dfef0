#pragma once
// Scripted keystrokes on virtual time: "esc@12.5s", "a@500ms", "space@f120" (at the vertical
// sync of frame 120 of the VGA's own count, whatever its rate), several joined by commas. Key
// names: esc, enter, space, tab, backspace, up, down, left, right, f1 to f10, or one printable
// character.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "machine/clock.h"
#include "bios/keyboard.h"

namespace host {

struct ScriptedKey {
    pc::KeyStroke key;
    pc::Nanoseconds time_ns = 0;  // when is_frame is false
    std::int64_t frame = 0;       // when is_frame is true
    bool is_frame = false;
};

// Throws HostError ("--keys: ...") on a malformed script.
std::vector<ScriptedKey> parse_key_script(std::string_view script);
// "12.5s", "250ms" or a bare number of seconds; throws HostError naming the option.
pc::Nanoseconds parse_duration(std::string_view text, std::string_view option);
// A decimal number as from_chars reads one ("12.5", "-3", "1e3", "nan"): the whole of text or
// false. Written over strtod because the C++ library of the WebAssembly build has no
// floating-point from_chars.
bool parse_decimal(std::string_view text, double& value);
// A key name to its keystroke; false when the name is unknown.
bool key_from_name(std::string_view name, pc::KeyStroke& key);

}  // namespace host
