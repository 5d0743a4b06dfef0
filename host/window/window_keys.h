#pragma once
// The host's keys as the emulated PC's BIOS queues them: an ASCII code and a scan code, for a
// US keyboard with no keyboard driver loaded, as DOS had it. Keys are taken by their position
// (SDL scan codes), so a program sees what a PC's keyboard would give, whatever the host's layout.
//
// Modelled: letters (Shift and Caps Lock give capitals, Ctrl the control codes, Alt ASCII 0), the
// digit and punctuation keys with their shifted characters, Enter, Esc (27), Backspace, Tab
// (Shift+Tab is ASCII 0), Space, F1 to F10 with their Shift, Ctrl and Alt scan codes, the arrows
// and the six keys above them (ASCII 0), and the keypad (digits with Num Lock). Not modelled:
// F11 and F12 (the enhanced BIOS calls only; the window takes them), Ctrl and Alt with keys
// other than letters, digits and function keys.

#include <cstdint>
#include <optional>

#include <SDL_keyboard.h>

#include "keyboard.h"

namespace host {

std::optional<pc::KeyStroke> bios_key_for(SDL_Scancode key, std::uint16_t modifiers);

}  // namespace host
