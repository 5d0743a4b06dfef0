#include "chips/keyboard_controller.h"

#include "bios/bios_keys.h"

namespace pc {

std::uint8_t KeyboardController::read_data()
{
    full_ = false;
    return output_;
}

bool KeyboardController::keystroke_waiting() const
{
    const auto types = [](std::uint8_t code) { return (code & ScanBreakBit) == 0 && make_queues_keystrokes(code); };
    if (full_ && types(output_))
        return true;
    for (const std::uint8_t code : waiting_)
        if (types(code))
            return true;
    return false;
}

}  // namespace pc
