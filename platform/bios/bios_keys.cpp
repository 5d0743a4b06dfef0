#include "bios/bios_keys.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace pc {

namespace {

// Every key, in the order typing_of prefers them (so a typed cursor key is the grey one).
constexpr KeyDefinition Keys[] = {
    {"Escape", 0x29, 0x01, false, KeyKind::ordinary, 0x011B, 0x011B, 0x011B, 0x01F0},
    {"Digit1", 0x1E, 0x02, false, KeyKind::ordinary, 0x0231, 0x0221, NoKeystroke, 0x7800},
    {"Digit2", 0x1F, 0x03, false, KeyKind::ordinary, 0x0332, 0x0340, 0x0300, 0x7900},
    {"Digit3", 0x20, 0x04, false, KeyKind::ordinary, 0x0433, 0x0423, NoKeystroke, 0x7A00},
    {"Digit4", 0x21, 0x05, false, KeyKind::ordinary, 0x0534, 0x0524, NoKeystroke, 0x7B00},
    {"Digit5", 0x22, 0x06, false, KeyKind::ordinary, 0x0635, 0x0625, NoKeystroke, 0x7C00},
    {"Digit6", 0x23, 0x07, false, KeyKind::ordinary, 0x0736, 0x075E, 0x071E, 0x7D00},
    {"Digit7", 0x24, 0x08, false, KeyKind::ordinary, 0x0837, 0x0826, NoKeystroke, 0x7E00},
    {"Digit8", 0x25, 0x09, false, KeyKind::ordinary, 0x0938, 0x092A, NoKeystroke, 0x7F00},
    {"Digit9", 0x26, 0x0A, false, KeyKind::ordinary, 0x0A39, 0x0A28, NoKeystroke, 0x8000},
    {"Digit0", 0x27, 0x0B, false, KeyKind::ordinary, 0x0B30, 0x0B29, NoKeystroke, 0x8100},
    {"Minus", 0x2D, 0x0C, false, KeyKind::ordinary, 0x0C2D, 0x0C5F, 0x0C1F, 0x8200},
    {"Equal", 0x2E, 0x0D, false, KeyKind::ordinary, 0x0D3D, 0x0D2B, NoKeystroke, 0x8300},
    {"BracketLeft", 0x2F, 0x1A, false, KeyKind::ordinary, 0x1A5B, 0x1A7B, 0x1A1B, 0x1AF0},
    {"BracketRight", 0x30, 0x1B, false, KeyKind::ordinary, 0x1B5D, 0x1B7D, 0x1B1D, 0x1BF0},
    {"Semicolon", 0x33, 0x27, false, KeyKind::ordinary, 0x273B, 0x273A, NoKeystroke, 0x27F0},
    {"Quote", 0x34, 0x28, false, KeyKind::ordinary, 0x2827, 0x2822, NoKeystroke, 0x28F0},
    {"Backquote", 0x35, 0x29, false, KeyKind::ordinary, 0x2960, 0x297E, NoKeystroke, 0x29F0},
    {"Backslash", 0x31, 0x2B, false, KeyKind::ordinary, 0x2B5C, 0x2B7C, 0x2B1C, 0x2BF0},
    {"Comma", 0x36, 0x33, false, KeyKind::ordinary, 0x332C, 0x333C, NoKeystroke, 0x33F0},
    {"Period", 0x37, 0x34, false, KeyKind::ordinary, 0x342E, 0x343E, NoKeystroke, 0x34F0},
    {"Slash", 0x38, 0x35, false, KeyKind::ordinary, 0x352F, 0x353F, NoKeystroke, 0x35F0},
    {"IntlBackslash", 0x64, 0x56, false, KeyKind::ordinary, 0x565C, 0x567C, NoKeystroke, NoKeystroke},
    {"Backspace", 0x2A, 0x0E, false, KeyKind::ordinary, 0x0E08, 0x0E08, 0x0E7F, 0x0EF0},
    {"Tab", 0x2B, 0x0F, false, KeyKind::ordinary, 0x0F09, 0x0F00, 0x94F0, 0xA5F0},
    {"Enter", 0x28, 0x1C, false, KeyKind::ordinary, 0x1C0D, 0x1C0D, 0x1C0A, 0x1CF0},
    {"Space", 0x2C, 0x39, false, KeyKind::ordinary, 0x3920, 0x3920, 0x3920, 0x3920},
    {"KeyA", 0x04, 0x1E, false, KeyKind::letter, 0x1E61, 0x1E41, 0x1E01, 0x1E00},
    {"KeyB", 0x05, 0x30, false, KeyKind::letter, 0x3062, 0x3042, 0x3002, 0x3000},
    {"KeyC", 0x06, 0x2E, false, KeyKind::letter, 0x2E63, 0x2E43, 0x2E03, 0x2E00},
    {"KeyD", 0x07, 0x20, false, KeyKind::letter, 0x2064, 0x2044, 0x2004, 0x2000},
    {"KeyE", 0x08, 0x12, false, KeyKind::letter, 0x1265, 0x1245, 0x1205, 0x1200},
    {"KeyF", 0x09, 0x21, false, KeyKind::letter, 0x2166, 0x2146, 0x2106, 0x2100},
    {"KeyG", 0x0A, 0x22, false, KeyKind::letter, 0x2267, 0x2247, 0x2207, 0x2200},
    {"KeyH", 0x0B, 0x23, false, KeyKind::letter, 0x2368, 0x2348, 0x2308, 0x2300},
    {"KeyI", 0x0C, 0x17, false, KeyKind::letter, 0x1769, 0x1749, 0x1709, 0x1700},
    {"KeyJ", 0x0D, 0x24, false, KeyKind::letter, 0x246A, 0x244A, 0x240A, 0x2400},
    {"KeyK", 0x0E, 0x25, false, KeyKind::letter, 0x256B, 0x254B, 0x250B, 0x2500},
    {"KeyL", 0x0F, 0x26, false, KeyKind::letter, 0x266C, 0x264C, 0x260C, 0x2600},
    {"KeyM", 0x10, 0x32, false, KeyKind::letter, 0x326D, 0x324D, 0x320D, 0x3200},
    {"KeyN", 0x11, 0x31, false, KeyKind::letter, 0x316E, 0x314E, 0x310E, 0x3100},
    {"KeyO", 0x12, 0x18, false, KeyKind::letter, 0x186F, 0x184F, 0x180F, 0x1800},
    {"KeyP", 0x13, 0x19, false, KeyKind::letter, 0x1970, 0x1950, 0x1910, 0x1900},
    {"KeyQ", 0x14, 0x10, false, KeyKind::letter, 0x1071, 0x1051, 0x1011, 0x1000},
    {"KeyR", 0x15, 0x13, false, KeyKind::letter, 0x1372, 0x1352, 0x1312, 0x1300},
    {"KeyS", 0x16, 0x1F, false, KeyKind::letter, 0x1F73, 0x1F53, 0x1F13, 0x1F00},
    {"KeyT", 0x17, 0x14, false, KeyKind::letter, 0x1474, 0x1454, 0x1414, 0x1400},
    {"KeyU", 0x18, 0x16, false, KeyKind::letter, 0x1675, 0x1655, 0x1615, 0x1600},
    {"KeyV", 0x19, 0x2F, false, KeyKind::letter, 0x2F76, 0x2F56, 0x2F16, 0x2F00},
    {"KeyW", 0x1A, 0x11, false, KeyKind::letter, 0x1177, 0x1157, 0x1117, 0x1100},
    {"KeyX", 0x1B, 0x2D, false, KeyKind::letter, 0x2D78, 0x2D58, 0x2D18, 0x2D00},
    {"KeyY", 0x1C, 0x15, false, KeyKind::letter, 0x1579, 0x1559, 0x1519, 0x1500},
    {"KeyZ", 0x1D, 0x2C, false, KeyKind::letter, 0x2C7A, 0x2C5A, 0x2C1A, 0x2C00},
    {"F1", 0x3A, 0x3B, false, KeyKind::ordinary, 0x3B00, 0x5400, 0x5E00, 0x6800},
    {"F2", 0x3B, 0x3C, false, KeyKind::ordinary, 0x3C00, 0x5500, 0x5F00, 0x6900},
    {"F3", 0x3C, 0x3D, false, KeyKind::ordinary, 0x3D00, 0x5600, 0x6000, 0x6A00},
    {"F4", 0x3D, 0x3E, false, KeyKind::ordinary, 0x3E00, 0x5700, 0x6100, 0x6B00},
    {"F5", 0x3E, 0x3F, false, KeyKind::ordinary, 0x3F00, 0x5800, 0x6200, 0x6C00},
    {"F6", 0x3F, 0x40, false, KeyKind::ordinary, 0x4000, 0x5900, 0x6300, 0x6D00},
    {"F7", 0x40, 0x41, false, KeyKind::ordinary, 0x4100, 0x5A00, 0x6400, 0x6E00},
    {"F8", 0x41, 0x42, false, KeyKind::ordinary, 0x4200, 0x5B00, 0x6500, 0x6F00},
    {"F9", 0x42, 0x43, false, KeyKind::ordinary, 0x4300, 0x5C00, 0x6600, 0x7000},
    {"F10", 0x43, 0x44, false, KeyKind::ordinary, 0x4400, 0x5D00, 0x6700, 0x7100},
    {"F11", 0x44, 0x57, false, KeyKind::ordinary, 0x85F0, 0x87F0, 0x89F0, 0x8BF0},
    {"F12", 0x45, 0x58, false, KeyKind::ordinary, 0x86F0, 0x88F0, 0x8AF0, 0x8CF0},
    {"ShiftLeft", 0xE1, 0x2A, false, KeyKind::shift_left, NoKeystroke, NoKeystroke, NoKeystroke, NoKeystroke},
    {"ShiftRight", 0xE5, 0x36, false, KeyKind::shift_right, NoKeystroke, NoKeystroke, NoKeystroke, NoKeystroke},
    {"ControlLeft", 0xE0, 0x1D, false, KeyKind::ctrl, NoKeystroke, NoKeystroke, NoKeystroke, NoKeystroke},
    {"ControlRight", 0xE4, 0x1D, true, KeyKind::ctrl, NoKeystroke, NoKeystroke, NoKeystroke, NoKeystroke},
    {"AltLeft", 0xE2, 0x38, false, KeyKind::alt, NoKeystroke, NoKeystroke, NoKeystroke, NoKeystroke},
    {"AltRight", 0xE6, 0x38, true, KeyKind::alt, NoKeystroke, NoKeystroke, NoKeystroke, NoKeystroke},
    {"CapsLock", 0x39, 0x3A, false, KeyKind::caps_lock, NoKeystroke, NoKeystroke, NoKeystroke, NoKeystroke},
    {"NumLock", 0x53, 0x45, false, KeyKind::num_lock, NoKeystroke, NoKeystroke, NoKeystroke, NoKeystroke},
    {"ScrollLock", 0x47, 0x46, false, KeyKind::scroll_lock, NoKeystroke, NoKeystroke, NoKeystroke, NoKeystroke},
    {"Home", 0x4A, 0x47, true, KeyKind::ordinary, 0x47E0, 0x47E0, 0x77E0, 0x97F0},
    {"ArrowUp", 0x52, 0x48, true, KeyKind::ordinary, 0x48E0, 0x48E0, 0x8DE0, 0x98F0},
    {"PageUp", 0x4B, 0x49, true, KeyKind::ordinary, 0x49E0, 0x49E0, 0x84E0, 0x99F0},
    {"ArrowLeft", 0x50, 0x4B, true, KeyKind::ordinary, 0x4BE0, 0x4BE0, 0x73E0, 0x9BF0},
    {"ArrowRight", 0x4F, 0x4D, true, KeyKind::ordinary, 0x4DE0, 0x4DE0, 0x74E0, 0x9DF0},
    {"End", 0x4D, 0x4F, true, KeyKind::ordinary, 0x4FE0, 0x4FE0, 0x75E0, 0x9FF0},
    {"ArrowDown", 0x51, 0x50, true, KeyKind::ordinary, 0x50E0, 0x50E0, 0x91E0, 0xA0F0},
    {"PageDown", 0x4E, 0x51, true, KeyKind::ordinary, 0x51E0, 0x51E0, 0x76E0, 0xA1F0},
    {"Insert", 0x49, 0x52, true, KeyKind::ordinary, 0x52E0, 0x52E0, 0x92E0, 0xA2F0},
    {"Delete", 0x4C, 0x53, true, KeyKind::ordinary, 0x53E0, 0x53E0, 0x93E0, 0xA3F0},
    {"Numpad7", 0x5F, 0x47, false, KeyKind::keypad, 0x4700, 0x4737, 0x7700, NoKeystroke},
    {"Numpad8", 0x60, 0x48, false, KeyKind::keypad, 0x4800, 0x4838, 0x8DF0, NoKeystroke},
    {"Numpad9", 0x61, 0x49, false, KeyKind::keypad, 0x4900, 0x4939, 0x8400, NoKeystroke},
    {"Numpad4", 0x5C, 0x4B, false, KeyKind::keypad, 0x4B00, 0x4B34, 0x7300, NoKeystroke},
    {"Numpad5", 0x5D, 0x4C, false, KeyKind::keypad, 0x4CF0, 0x4C35, 0x8FF0, NoKeystroke},
    {"Numpad6", 0x5E, 0x4D, false, KeyKind::keypad, 0x4D00, 0x4D36, 0x7400, NoKeystroke},
    {"Numpad1", 0x59, 0x4F, false, KeyKind::keypad, 0x4F00, 0x4F31, 0x7500, NoKeystroke},
    {"Numpad2", 0x5A, 0x50, false, KeyKind::keypad, 0x5000, 0x5032, 0x91F0, NoKeystroke},
    {"Numpad3", 0x5B, 0x51, false, KeyKind::keypad, 0x5100, 0x5133, 0x7600, NoKeystroke},
    {"Numpad0", 0x62, 0x52, false, KeyKind::keypad, 0x5200, 0x5230, 0x92F0, NoKeystroke},
    {"NumpadDecimal", 0x63, 0x53, false, KeyKind::keypad, 0x5300, 0x532E, 0x93F0, NoKeystroke},
    {"NumpadMultiply", 0x55, 0x37, false, KeyKind::ordinary, 0x372A, 0x372A, 0x96F0, 0x37F0},
    {"NumpadSubtract", 0x56, 0x4A, false, KeyKind::ordinary, 0x4A2D, 0x4A2D, 0x8EF0, 0x4AF0},
    {"NumpadAdd", 0x57, 0x4E, false, KeyKind::ordinary, 0x4E2B, 0x4E2B, 0x90F0, 0x4EF0},
    {"NumpadEnter", 0x58, 0x1C, true, KeyKind::ordinary, 0xE00D, 0xE00D, 0xE00A, 0xA6F0},
    {"NumpadDivide", 0x54, 0x35, true, KeyKind::ordinary, 0xE02F, 0xE02F, 0x95F0, 0xA4F0},

};

// The BIOS data area's shift flags (bios_handlers.h has them by name).
constexpr std::uint8_t FlagRightShift = 0x01, FlagLeftShift = 0x02, FlagCtrl = 0x04, FlagAlt = 0x08;
constexpr std::uint8_t FlagNumLock = 0x20, FlagCapsLock = 0x40;

constexpr std::uint8_t ScanKeypadEnter = 0x1C;
constexpr std::uint8_t ScanKeypadDivide = 0x35;
constexpr std::uint8_t HighestStandardScan = 0x84;

}  // namespace

const KeyDefinition* key_by_usage(int usage)
{
    for (const KeyDefinition& key : Keys)
        if (key.usage == usage)
            return &key;
    return nullptr;
}

const KeyDefinition* key_by_name(std::string_view name)
{
    for (const KeyDefinition& key : Keys)
        if (key.name == name)
            return &key;
    return nullptr;
}

const KeyDefinition* key_by_name_any_case(std::string_view name)
{
    const auto same = [](std::string_view a, std::string_view b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
        });
    };
    for (const KeyDefinition& key : Keys)
        if (same(key.name, name))
            return &key;
    return nullptr;
}

const KeyDefinition* key_by_make(std::uint8_t make, bool extended)
{
    for (const KeyDefinition& key : Keys)
        if (key.make == make && key.extended == extended)
            return &key;
    return nullptr;
}

std::optional<KeyStroke> keystroke_for(const KeyDefinition& key, std::uint8_t flags)
{
    const bool shift = (flags & (FlagLeftShift | FlagRightShift)) != 0;
    std::int32_t word = NoKeystroke;
    if ((flags & FlagAlt) != 0)
        word = key.alt;
    else if ((flags & FlagCtrl) != 0)
        word = key.ctrl;
    else if (key.kind == KeyKind::letter)
        word = shift != ((flags & FlagCapsLock) != 0) ? key.shifted : key.plain;
    else if (key.kind == KeyKind::keypad)
        word = shift != ((flags & FlagNumLock) != 0) ? key.shifted : key.plain;
    else
        word = shift ? key.shifted : key.plain;
    if (word == NoKeystroke)
        return std::nullopt;
    return KeyStroke{static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8)};
}

std::optional<KeyStroke> standard_keystroke(KeyStroke key)
{
    if (key.ascii == KeystrokeEnhancedOnly && key.scan != 0)
        return std::nullopt;
    if (key.scan == KeystrokeGreyKey)  // keypad Enter and / under their main-block codes
        return KeyStroke{key.ascii, key.ascii == '/' ? ScanKeypadDivide : ScanKeypadEnter};
    if (key.scan > HighestStandardScan)
        return std::nullopt;
    if (key.ascii == KeystrokeGreyKey && key.scan != 0)
        return KeyStroke{0, key.scan};
    return key;
}

KeyStroke enhanced_keystroke(KeyStroke key)
{
    if (key.ascii == KeystrokeEnhancedOnly && key.scan != 0)
        key.ascii = 0;
    return key;
}

std::optional<KeyTyping> typing_of(KeyStroke wanted, std::uint8_t lock_flags)
{
    struct Hold {
        bool shift, ctrl, alt;
    };
    constexpr Hold Holds[] = {{false, false, false}, {true, false, false}, {false, true, false}, {false, false, true}};
    lock_flags &= FlagNumLock | FlagCapsLock;
    for (const Hold& hold : Holds) {
        const auto flags = static_cast<std::uint8_t>(lock_flags | (hold.shift ? FlagLeftShift : 0) |
                                                     (hold.ctrl ? FlagCtrl : 0) | (hold.alt ? FlagAlt : 0));
        for (const KeyDefinition& key : Keys) {
            const std::optional<KeyStroke> made = keystroke_for(key, flags);
            if (!made)
                continue;
            // As buffered, or as either of INT 16h's reads gives it.
            const std::optional<KeyStroke> seen = standard_keystroke(*made);
            for (const KeyStroke given : {*made, seen.value_or(*made), enhanced_keystroke(*made)})
                if (given.ascii == wanted.ascii && (wanted.scan == 0 || given.scan == wanted.scan))
                    return KeyTyping{&key, hold.shift, hold.ctrl, hold.alt};
        }
    }
    return std::nullopt;
}

bool make_queues_keystrokes(std::uint8_t make)
{
    for (const KeyDefinition& key : Keys)
        if (key.make == make && (key.kind == KeyKind::ordinary || key.kind == KeyKind::letter || key.kind == KeyKind::keypad))
            return true;
    return false;
}

}  // namespace pc
