#include "window_keys.h"

#include "bios/bios_keys.h"

namespace host {

// SDL's scan codes are the USB usages themselves.
static_assert(SDL_SCANCODE_A == UsageA && SDL_SCANCODE_ESCAPE == UsageEscape && SDL_SCANCODE_KP_0 == UsageKeypad0);

std::optional<pc::KeyStroke> bios_key_for(SDL_Scancode key, std::uint16_t modifiers)
{
    return bios_key_for_usage(key, {.shift = (modifiers & KMOD_SHIFT) != 0,
                                    .ctrl = (modifiers & KMOD_CTRL) != 0,
                                    .alt = (modifiers & KMOD_ALT) != 0,
                                    .caps_lock = (modifiers & KMOD_CAPS) != 0,
                                    .num_lock = (modifiers & KMOD_NUM) != 0});
}

}  // namespace host
