#include "bios/bios_keys.h"

#include <array>

namespace host {

namespace {

constexpr int None = -1;

// One key of the main block: its scan code (set 1, as INT 16h reports it) and the ASCII codes
// the BIOS queues with it plain, with Shift and with Ctrl (None: the BIOS queues nothing).
struct MainKey {
    int key;
    std::uint8_t scan;
    char plain;
    char shifted;
    int ctrl;
    std::uint8_t alt_scan;  // Alt gives ASCII 0 with this scan code; 0: nothing
};

constexpr MainKey MainKeys[] = {
    {UsageEscape, pc::ScanEscape, pc::KeyEscape, pc::KeyEscape, pc::KeyEscape, 0},
    {Usage1, 0x02, '1', '!', None, 0x78},
    {Usage2, 0x03, '2', '@', 0, 0x79},
    {Usage3, 0x04, '3', '#', None, 0x7A},
    {Usage4, 0x05, '4', '$', None, 0x7B},
    {Usage5, 0x06, '5', '%', None, 0x7C},
    {Usage6, 0x07, '6', '^', 0x1E, 0x7D},
    {Usage7, 0x08, '7', '&', None, 0x7E},
    {Usage8, 0x09, '8', '*', None, 0x7F},
    {Usage9, 0x0A, '9', '(', None, 0x80},
    {Usage0, 0x0B, '0', ')', None, 0x81},
    {UsageMinus, 0x0C, '-', '_', 0x1F, 0x82},
    {UsageEquals, 0x0D, '=', '+', None, 0x83},
    {UsageBackspace, pc::ScanBackspace, pc::KeyBackspace, pc::KeyBackspace, 0x7F, 0},
    {UsageTab, pc::ScanTab, pc::KeyTab, 0, None, 0},
    {UsageLeftbracket, 0x1A, '[', '{', 0x1B, 0},
    {UsageRightbracket, 0x1B, ']', '}', 0x1D, 0},
    {UsageReturn, pc::ScanEnter, pc::KeyEnter, pc::KeyEnter, 10, 0},
    {UsageSemicolon, 0x27, ';', ':', None, 0},
    {UsageApostrophe, 0x28, '\'', '"', None, 0},
    {UsageGrave, 0x29, '`', '~', None, 0},
    {UsageBackslash, 0x2B, '\\', '|', 0x1C, 0},
    {UsageComma, 0x33, ',', '<', None, 0},
    {UsagePeriod, 0x34, '.', '>', None, 0},
    {UsageSlash, 0x35, '/', '?', None, 0},
    {UsageSpace, pc::ScanSpace, ' ', ' ', ' ', 0},
};

// The letters by their scan codes, in the order of their usages, A to Z.
constexpr std::array<std::uint8_t, 26> LetterScans = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

// Keys without ASCII: arrows and the six above them, with their scan codes.
struct ExtendedKey {
    int key;
    std::uint8_t scan;
};
constexpr ExtendedKey ExtendedKeys[] = {
    {UsageHome, pc::ScanHome},     {UsageUp, pc::ScanUp},
    {UsagePageup, pc::ScanPageUp}, {UsageLeft, pc::ScanLeft},
    {UsageRight, pc::ScanRight},   {UsageEnd, pc::ScanEnd},
    {UsageDown, pc::ScanDown},     {UsagePagedown, pc::ScanPageDown},
    {UsageInsert, pc::ScanInsert}, {UsageDelete, pc::ScanDelete},
};

// The keypad: scan code, the character with Num Lock, and without it the key it doubles as
// (ASCII 0), or a character either way.
struct KeypadKey {
    int key;
    std::uint8_t scan;
    char character;
    bool needs_num_lock;
};
constexpr KeypadKey KeypadKeys[] = {
    {UsageKeypad7, pc::ScanHome, '7', true},    {UsageKeypad8, pc::ScanUp, '8', true},
    {UsageKeypad9, pc::ScanPageUp, '9', true},  {UsageKeypad4, pc::ScanLeft, '4', true},
    {UsageKeypad5, 0x4C, '5', true},            {UsageKeypad6, pc::ScanRight, '6', true},
    {UsageKeypad1, pc::ScanEnd, '1', true},     {UsageKeypad2, pc::ScanDown, '2', true},
    {UsageKeypad3, pc::ScanPageDown, '3', true}, {UsageKeypad0, pc::ScanInsert, '0', true},
    {UsageKeypadPeriod, pc::ScanDelete, '.', true}, {UsageKeypadDivide, 0x35, '/', false},
    {UsageKeypadMultiply, 0x37, '*', false},    {UsageKeypadMinus, 0x4A, '-', false},
    {UsageKeypadPlus, 0x4E, '+', false},        {UsageKeypadEnter, pc::ScanEnter, pc::KeyEnter, false},
};

constexpr std::uint8_t ScanShiftF1 = 0x54;
constexpr std::uint8_t ScanCtrlF1 = 0x5E;
constexpr std::uint8_t ScanAltF1 = 0x68;

pc::KeyStroke stroke(int ascii, std::uint8_t scan) { return {static_cast<std::uint8_t>(ascii), scan}; }

}  // namespace

std::optional<pc::KeyStroke> bios_key_for_usage(int key, KeyModifiers modifiers)
{
    const bool shift = modifiers.shift;
    const bool ctrl = modifiers.ctrl;
    const bool alt = modifiers.alt;
    const bool caps = modifiers.caps_lock;
    const bool num = modifiers.num_lock;

    if (key >= UsageA && key <= UsageZ) {
        const int letter = key - UsageA;
        const std::uint8_t scan = LetterScans[letter];
        if (alt)
            return stroke(0, scan);
        if (ctrl)
            return stroke(letter + 1, scan);
        return stroke((shift != caps ? 'A' : 'a') + letter, scan);
    }
    if (key >= UsageF1 && key <= UsageF10) {
        const int n = key - UsageF1;
        const std::uint8_t base = alt ? ScanAltF1 : ctrl ? ScanCtrlF1 : shift ? ScanShiftF1 : pc::ScanF1;
        return stroke(0, static_cast<std::uint8_t>(base + n));
    }
    for (const MainKey& k : MainKeys) {
        if (k.key != key)
            continue;
        if (alt)
            return k.alt_scan != 0 ? std::optional(stroke(0, k.alt_scan)) : std::nullopt;
        if (ctrl)
            return k.ctrl != None ? std::optional(stroke(k.ctrl, k.scan)) : std::nullopt;
        return stroke(shift ? k.shifted : k.plain, k.scan);
    }
    for (const ExtendedKey& k : ExtendedKeys)
        if (k.key == key)
            return stroke(0, k.scan);
    for (const KeypadKey& k : KeypadKeys) {
        if (k.key != key)
            continue;
        // Shift turns Num Lock round for the keys it governs, as on a PC.
        if (k.needs_num_lock && num == shift)
            return stroke(0, k.scan);
        return stroke(k.character, k.scan);
    }
    return std::nullopt;
}

}  // namespace host
