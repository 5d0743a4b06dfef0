#pragma once
// The window's keys: the table of its own controls; every other key goes down and up on the
// emulated keyboard, by its scan code (SDL's scan codes are the key table's usages, bios_keys.h).
//
// The window's controls take no key a DOS program reads. They sit on F11 and F12, which the
// keyboards of DOS's time did not have and the BIOS's standard keyboard service never hands on:
// F11 alone toggles fullscreen, F12 alone (pressed and let go) saves a screenshot, and F12 held
// down is the host key: with it, a second key is one of the controls below. Every other key, and
// every key typed without F12 held (P, Pause, [, ], Backspace, . and the rest), reaches the
// program. The event loop, --help, the title, the README and the man page all read this table.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <SDL_keyboard.h>

#include "bios/keyboard.h"
#include "options/options.h"

namespace host {

// What the window itself does on a key.
enum class WindowControl : std::uint8_t {
    fullscreen,
    screenshot,
    side_view,
    pause,
    step,
    slower,
    faster,
    real_speed,
    seek_back,
    seek_forward,
    seek_start,
    mute,
};

// F12 held down: the next key is one of the window's controls.
constexpr SDL_Scancode HostKey = SDL_SCANCODE_F12;

struct WindowKey {
    WindowControl control;
    SDL_Scancode key;       // HostKey for F12 pressed and let go alone
    bool with_host_key;     // pressed while F12 is held
    bool repeats;           // acts again while the key is held down (the keyboard's repeat)
    std::string_view name;  // as --help and the title show it: "F12+P"
    std::string_view help;
};

std::span<const WindowKey> window_keys();
// The row for a key pressed with or without the host key held; nullptr: none (while F12 is held,
// such a key does nothing; otherwise it is the program's).
const WindowKey* window_key_for(SDL_Scancode key, bool host_key_held);
// The first key of a control, as shown ("F12+P").
std::string_view window_key_name(WindowControl control);
// The table as --help lists it, ending with where every other key goes.
std::vector<KeyHelp> window_keys_help();
// Whether the key can never reach the program, whatever is held with it.
inline bool is_window_only_key(SDL_Scancode key) { return key == HostKey || key == SDL_SCANCODE_F11; }

}  // namespace host
