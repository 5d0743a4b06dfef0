#pragma once
// The keyboard's keys, in one table that every front end maps through: each key's name (the
// browser's KeyboardEvent code, "KeyA", "ShiftLeft", "NumpadEnter"), its USB HID usage on the
// keyboard page (07h, which SDL's scan codes are), its make code in scan code set 1 with the E0h
// prefix where it has one, and what the BIOS queues for it plain, with Shift, with Ctrl and with
// Alt, for a US 101/102-key keyboard with no keyboard driver loaded, as DOS had it.
//
// A keystroke is the word the BIOS keeps in its type-ahead buffer, scan code in the high byte and
// ASCII in the low. The grey keys (the arrows and the six above them) keep E0h in the low byte,
// keypad Enter and / keep E0h in the high byte, and the combinations only the enhanced keyboard
// has (F11, F12, Alt with the grey keys, Ctrl with the keypad...) keep F0h in the low byte where
// their ASCII is 0; INT 16h 00h/01h translate or drop those, 10h/11h give them as they are.
//
// Letters take Caps Lock, the keypad's digits Num Lock (Shift turns it round). The modifiers and
// the locks queue nothing: the BIOS keeps their state in the data area. Not in the table, so no
// make code reaches the PC: Print Screen, Pause, SysRq and the keys that came later (Windows
// keys, the menu key, media keys).

#include <cstdint>
#include <optional>
#include <string_view>

#include "bios/keyboard.h"

namespace pc {

constexpr std::uint8_t ScanExtendedPrefix = 0xE0;
constexpr std::uint8_t KeystrokeGreyKey = 0xE0;       // in the low byte: a grey key
constexpr std::uint8_t KeystrokeEnhancedOnly = 0xF0;  // in the low byte: an enhanced combination
constexpr std::int32_t NoKeystroke = -1;

enum class KeyKind : std::uint8_t { ordinary, letter, keypad, shift_left, shift_right, ctrl, alt, caps_lock, num_lock, scroll_lock };

struct KeyDefinition {
    std::string_view name;  // the browser's code
    int usage;              // USB HID, keyboard page
    std::uint8_t make;      // set 1
    bool extended;          // sent after E0h
    KeyKind kind;
    // Keystrokes (scan << 8 | ASCII), or NoKeystroke. For the keypad, plain is the key with Num
    // Lock off (the cursor key it doubles as) and shifted the digit.
    std::int32_t plain, shifted, ctrl, alt;
};

const KeyDefinition* key_by_usage(int usage);
const KeyDefinition* key_by_name(std::string_view name);
const KeyDefinition* key_by_name_any_case(std::string_view name);  // "shiftleft", "NUMPAD5"
const KeyDefinition* key_by_make(std::uint8_t make, bool extended);

// What the BIOS queues for a key pressed with the shift flags of 0040:0017, if anything.
std::optional<KeyStroke> keystroke_for(const KeyDefinition& key, std::uint8_t shift_flags);
// A buffered keystroke as INT 16h function 00h gives it: the grey keys' E0h taken away; none for
// the combinations only the enhanced functions give.
std::optional<KeyStroke> standard_keystroke(KeyStroke key);
// A buffered keystroke as function 10h gives it.
KeyStroke enhanced_keystroke(KeyStroke key);

// The key, and the modifiers to hold with it, that type keystroke with the lock flags given (a
// scan code of 0 matches any key that gives the ASCII); none when no key does.
struct KeyTyping {
    const KeyDefinition* key = nullptr;
    bool shift = false, ctrl = false, alt = false;
};
std::optional<KeyTyping> typing_of(KeyStroke keystroke, std::uint8_t lock_flags);

// Whether the make code is one of a key that queues keystrokes (not a modifier or a lock).
bool make_queues_keystrokes(std::uint8_t make);

}  // namespace pc
