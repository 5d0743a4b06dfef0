#pragma once
// The window's keys as the emulated PC's BIOS queues them (bios_keys.h): SDL's scan codes and
// modifier state.

#include <cstdint>
#include <optional>

#include <SDL_keyboard.h>

#include "bios/keyboard.h"

namespace host {

std::optional<pc::KeyStroke> bios_key_for(SDL_Scancode key, std::uint16_t modifiers);

}  // namespace host
