#pragma once
// The host's keys as the emulated PC's BIOS queues them: an ASCII code and a scan code, for a
// US keyboard with no keyboard driver loaded, as DOS had it. Keys are named by their position:
// the USB HID usage ID of the keyboard page (07h), which SDL's scan codes and the browser's key
// codes both follow, so a program sees what a PC's keyboard would give, whatever the host's layout.
//
// Modelled: letters (Shift and Caps Lock give capitals, Ctrl the control codes, Alt ASCII 0), the
// digit and punctuation keys with their shifted characters, Enter, Esc (27), Backspace, Tab
// (Shift+Tab is ASCII 0), Space, F1 to F10 with their Shift, Ctrl and Alt scan codes, the arrows
// and the six keys above them (ASCII 0), and the keypad (digits with Num Lock). Not modelled:
// F11 and F12 (the enhanced BIOS calls only; the front ends take them), Ctrl and Alt with keys
// other than letters, digits and function keys.

#include <optional>

#include "bios/keyboard.h"

namespace host {

// The usages named in the table (HID Usage Tables, keyboard page); A to Z, 1 to 9 and F1 to F10
// run on in order between the named ends.
constexpr int UsageA = 0x04;
constexpr int UsageZ = 0x1D;
constexpr int Usage1 = 0x1E;
constexpr int Usage2 = 0x1F;
constexpr int Usage3 = 0x20;
constexpr int Usage4 = 0x21;
constexpr int Usage5 = 0x22;
constexpr int Usage6 = 0x23;
constexpr int Usage7 = 0x24;
constexpr int Usage8 = 0x25;
constexpr int Usage9 = 0x26;
constexpr int Usage0 = 0x27;
constexpr int UsageReturn = 0x28;
constexpr int UsageEscape = 0x29;
constexpr int UsageBackspace = 0x2A;
constexpr int UsageTab = 0x2B;
constexpr int UsageSpace = 0x2C;
constexpr int UsageMinus = 0x2D;
constexpr int UsageEquals = 0x2E;
constexpr int UsageLeftbracket = 0x2F;
constexpr int UsageRightbracket = 0x30;
constexpr int UsageBackslash = 0x31;
constexpr int UsageSemicolon = 0x33;
constexpr int UsageApostrophe = 0x34;
constexpr int UsageGrave = 0x35;
constexpr int UsageComma = 0x36;
constexpr int UsagePeriod = 0x37;
constexpr int UsageSlash = 0x38;
constexpr int UsageF1 = 0x3A;
constexpr int UsageF10 = 0x43;
constexpr int UsageInsert = 0x49;
constexpr int UsageHome = 0x4A;
constexpr int UsagePageup = 0x4B;
constexpr int UsageDelete = 0x4C;
constexpr int UsageEnd = 0x4D;
constexpr int UsagePagedown = 0x4E;
constexpr int UsageRight = 0x4F;
constexpr int UsageLeft = 0x50;
constexpr int UsageDown = 0x51;
constexpr int UsageUp = 0x52;
constexpr int UsageKeypadDivide = 0x54;
constexpr int UsageKeypadMultiply = 0x55;
constexpr int UsageKeypadMinus = 0x56;
constexpr int UsageKeypadPlus = 0x57;
constexpr int UsageKeypadEnter = 0x58;
constexpr int UsageKeypad1 = 0x59;
constexpr int UsageKeypad2 = 0x5A;
constexpr int UsageKeypad3 = 0x5B;
constexpr int UsageKeypad4 = 0x5C;
constexpr int UsageKeypad5 = 0x5D;
constexpr int UsageKeypad6 = 0x5E;
constexpr int UsageKeypad7 = 0x5F;
constexpr int UsageKeypad8 = 0x60;
constexpr int UsageKeypad9 = 0x61;
constexpr int UsageKeypad0 = 0x62;
constexpr int UsageKeypadPeriod = 0x63;

struct KeyModifiers {
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool caps_lock = false;
    bool num_lock = false;
};

std::optional<pc::KeyStroke> bios_key_for_usage(int usage, KeyModifiers modifiers);

}  // namespace host
