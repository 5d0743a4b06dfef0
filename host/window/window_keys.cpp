#include "window_keys.h"

#include "bios/bios_keys.h"

namespace host {

namespace {

// One row a key; a control may have more than one. New controls add a row here and a case to
// the window's session (window_session.cpp).
constexpr WindowKey Keys[] = {
    {WindowControl::fullscreen, SDL_SCANCODE_F11, false, false, "F11", "fullscreen on and off"},
    {WindowControl::screenshot, HostKey, false, false, "F12",
     "(pressed and let go alone) save the picture as a PNG file in the current folder"},
    {WindowControl::pause, SDL_SCANCODE_P, true, false, "F12+P",
     "stop the emulated clock and start it again (keys typed meanwhile reach the program when it runs)"},
    {WindowControl::step, SDL_SCANCODE_PERIOD, true, true, "F12+.", "while the clock stands: step one frame"},
    {WindowControl::slower, SDL_SCANCODE_LEFTBRACKET, true, true, "F12+[", "halve the speed of the emulated clock"},
    {WindowControl::faster, SDL_SCANCODE_RIGHTBRACKET, true, true, "F12+]", "double the speed of the emulated clock"},
    {WindowControl::real_speed, SDL_SCANCODE_BACKSPACE, true, false, "F12+Backspace",
     "set the emulated clock back to real time"},
    {WindowControl::seek_back, SDL_SCANCODE_LEFT, true, false, "F12+Left",
     "seek 5 s back: the program runs again from its start, on virtual time, with the keys typed so far"},
    {WindowControl::seek_forward, SDL_SCANCODE_RIGHT, true, false, "F12+Right", "seek 5 s on, the same way"},
    {WindowControl::seek_start, SDL_SCANCODE_HOME, true, false, "F12+Home", "play again from the start"},
    {WindowControl::side_view, SDL_SCANCODE_V, true, false, "F12+V",
     "show beside the picture the VGA's state, its DAC (point at a colour) and its planes or hidden page"},
    {WindowControl::mute, SDL_SCANCODE_M, true, false, "F12+M", "sound off and on (--mute starts with it off)"},
};

}  // namespace

// SDL's scan codes are the USB usages themselves: the key table (bios_keys.h) takes them as they are.
static_assert(SDL_SCANCODE_A == 0x04 && SDL_SCANCODE_ESCAPE == 0x29 && SDL_SCANCODE_KP_0 == 0x62 && SDL_SCANCODE_RALT == 0xE6);

std::span<const WindowKey> window_keys() { return Keys; }

const WindowKey* window_key_for(SDL_Scancode key, bool host_key_held)
{
    for (const WindowKey& row : Keys)
        if (row.key == key && row.key != HostKey && (host_key_held || !row.with_host_key))
            return &row;
    return nullptr;
}

std::string_view window_key_name(WindowControl control)
{
    for (const WindowKey& row : Keys)
        if (row.control == control)
            return row.name;
    return {};
}

std::vector<KeyHelp> window_keys_help()
{
    std::vector<KeyHelp> help;
    for (const WindowKey& row : Keys)
        help.push_back({row.name, row.help});
    help.push_back({"every other key",
                    "goes to the emulated keyboard (P, Pause, [, ], Backspace and . too); F11 and F12 never do"});
    return help;
}

}  // namespace host
