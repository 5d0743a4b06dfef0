#include "window_keys.h"

#include <array>

namespace host {

namespace {

constexpr int None = -1;

// One key of the main block: its scan code (set 1, as INT 16h reports it) and the ASCII codes
// the BIOS queues with it plain, with Shift and with Ctrl (None: the BIOS queues nothing).
struct MainKey {
    SDL_Scancode key;
    std::uint8_t scan;
    char plain;
    char shifted;
    int ctrl;
    std::uint8_t alt_scan;  // Alt gives ASCII 0 with this scan code; 0: nothing
};

constexpr MainKey MainKeys[] = {
    {SDL_SCANCODE_ESCAPE, pc::ScanEscape, pc::KeyEscape, pc::KeyEscape, pc::KeyEscape, 0},
    {SDL_SCANCODE_1, 0x02, '1', '!', None, 0x78},
    {SDL_SCANCODE_2, 0x03, '2', '@', 0, 0x79},
    {SDL_SCANCODE_3, 0x04, '3', '#', None, 0x7A},
    {SDL_SCANCODE_4, 0x05, '4', '$', None, 0x7B},
    {SDL_SCANCODE_5, 0x06, '5', '%', None, 0x7C},
    {SDL_SCANCODE_6, 0x07, '6', '^', 0x1E, 0x7D},
    {SDL_SCANCODE_7, 0x08, '7', '&', None, 0x7E},
    {SDL_SCANCODE_8, 0x09, '8', '*', None, 0x7F},
    {SDL_SCANCODE_9, 0x0A, '9', '(', None, 0x80},
    {SDL_SCANCODE_0, 0x0B, '0', ')', None, 0x81},
    {SDL_SCANCODE_MINUS, 0x0C, '-', '_', 0x1F, 0x82},
    {SDL_SCANCODE_EQUALS, 0x0D, '=', '+', None, 0x83},
    {SDL_SCANCODE_BACKSPACE, pc::ScanBackspace, pc::KeyBackspace, pc::KeyBackspace, 0x7F, 0},
    {SDL_SCANCODE_TAB, pc::ScanTab, pc::KeyTab, 0, None, 0},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A, '[', '{', 0x1B, 0},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B, ']', '}', 0x1D, 0},
    {SDL_SCANCODE_RETURN, pc::ScanEnter, pc::KeyEnter, pc::KeyEnter, 10, 0},
    {SDL_SCANCODE_SEMICOLON, 0x27, ';', ':', None, 0},
    {SDL_SCANCODE_APOSTROPHE, 0x28, '\'', '"', None, 0},
    {SDL_SCANCODE_GRAVE, 0x29, '`', '~', None, 0},
    {SDL_SCANCODE_BACKSLASH, 0x2B, '\\', '|', 0x1C, 0},
    {SDL_SCANCODE_COMMA, 0x33, ',', '<', None, 0},
    {SDL_SCANCODE_PERIOD, 0x34, '.', '>', None, 0},
    {SDL_SCANCODE_SLASH, 0x35, '/', '?', None, 0},
    {SDL_SCANCODE_SPACE, pc::ScanSpace, ' ', ' ', ' ', 0},
};

// The letters by their scan codes, in the order of SDL's A to Z.
constexpr std::array<std::uint8_t, 26> LetterScans = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,
};

// Keys without ASCII: arrows and the six above them, with their scan codes.
struct ExtendedKey {
    SDL_Scancode key;
    std::uint8_t scan;
};
constexpr ExtendedKey ExtendedKeys[] = {
    {SDL_SCANCODE_HOME, pc::ScanHome},     {SDL_SCANCODE_UP, pc::ScanUp},
    {SDL_SCANCODE_PAGEUP, pc::ScanPageUp}, {SDL_SCANCODE_LEFT, pc::ScanLeft},
    {SDL_SCANCODE_RIGHT, pc::ScanRight},   {SDL_SCANCODE_END, pc::ScanEnd},
    {SDL_SCANCODE_DOWN, pc::ScanDown},     {SDL_SCANCODE_PAGEDOWN, pc::ScanPageDown},
    {SDL_SCANCODE_INSERT, pc::ScanInsert}, {SDL_SCANCODE_DELETE, pc::ScanDelete},
};

// The keypad: scan code, the character with Num Lock, and without it the key it doubles as
// (ASCII 0), or a character either way.
struct KeypadKey {
    SDL_Scancode key;
    std::uint8_t scan;
    char character;
    bool needs_num_lock;
};
constexpr KeypadKey KeypadKeys[] = {
    {SDL_SCANCODE_KP_7, pc::ScanHome, '7', true},    {SDL_SCANCODE_KP_8, pc::ScanUp, '8', true},
    {SDL_SCANCODE_KP_9, pc::ScanPageUp, '9', true},  {SDL_SCANCODE_KP_4, pc::ScanLeft, '4', true},
    {SDL_SCANCODE_KP_5, 0x4C, '5', true},            {SDL_SCANCODE_KP_6, pc::ScanRight, '6', true},
    {SDL_SCANCODE_KP_1, pc::ScanEnd, '1', true},     {SDL_SCANCODE_KP_2, pc::ScanDown, '2', true},
    {SDL_SCANCODE_KP_3, pc::ScanPageDown, '3', true}, {SDL_SCANCODE_KP_0, pc::ScanInsert, '0', true},
    {SDL_SCANCODE_KP_PERIOD, pc::ScanDelete, '.', true}, {SDL_SCANCODE_KP_DIVIDE, 0x35, '/', false},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37, '*', false},    {SDL_SCANCODE_KP_MINUS, 0x4A, '-', false},
    {SDL_SCANCODE_KP_PLUS, 0x4E, '+', false},        {SDL_SCANCODE_KP_ENTER, pc::ScanEnter, pc::KeyEnter, false},
};

constexpr std::uint8_t ScanShiftF1 = 0x54;
constexpr std::uint8_t ScanCtrlF1 = 0x5E;
constexpr std::uint8_t ScanAltF1 = 0x68;

pc::KeyStroke stroke(int ascii, std::uint8_t scan) { return {static_cast<std::uint8_t>(ascii), scan}; }

}  // namespace

std::optional<pc::KeyStroke> bios_key_for(SDL_Scancode key, std::uint16_t modifiers)
{
    const bool shift = (modifiers & KMOD_SHIFT) != 0;
    const bool ctrl = (modifiers & KMOD_CTRL) != 0;
    const bool alt = (modifiers & KMOD_ALT) != 0;
    const bool caps = (modifiers & KMOD_CAPS) != 0;
    const bool num = (modifiers & KMOD_NUM) != 0;

    if (key >= SDL_SCANCODE_A && key <= SDL_SCANCODE_Z) {
        const int letter = key - SDL_SCANCODE_A;
        const std::uint8_t scan = LetterScans[letter];
        if (alt)
            return stroke(0, scan);
        if (ctrl)
            return stroke(letter + 1, scan);
        return stroke((shift != caps ? 'A' : 'a') + letter, scan);
    }
    if (key >= SDL_SCANCODE_F1 && key <= SDL_SCANCODE_F10) {
        const int n = key - SDL_SCANCODE_F1;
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
