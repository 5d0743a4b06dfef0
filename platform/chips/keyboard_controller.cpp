#include "chips/keyboard_controller.h"

namespace pc {

namespace {

constexpr std::uint8_t ScanShiftF1 = 0x54;
constexpr std::uint8_t ScanAltF10 = 0x71;
constexpr std::uint8_t ScanAlt1 = 0x78;
constexpr std::uint8_t ScanAltEquals = 0x83;
constexpr std::uint8_t Scan1 = 0x02;

}  // namespace

std::uint8_t make_code_for(const KeyStroke& key)
{
    if (key.scan >= ScanShiftF1 && key.scan <= ScanAltF10)
        return static_cast<std::uint8_t>(ScanF1 + (key.scan - ScanShiftF1) % 10);
    if (key.scan >= ScanAlt1 && key.scan <= ScanAltEquals)
        return static_cast<std::uint8_t>(Scan1 + key.scan - ScanAlt1);
    return static_cast<std::uint8_t>(key.scan & ~ScanBreakBit);
}

std::uint8_t KeyboardController::read_data()
{
    full_ = false;
    return output_.code;
}

bool KeyboardController::keystroke_waiting() const
{
    if (full_ && output_.key)
        return true;
    for (const Byte& byte : waiting_)
        if (byte.key)
            return true;
    return false;
}

}  // namespace pc
