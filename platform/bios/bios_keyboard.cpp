// The BIOS's keyboard handler (INT 09h) and key service (INT 16h), as an enhanced (101/102-key)
// keyboard's BIOS has them. The handler turns the scan codes from port 60h into keystrokes with
// the key table (bios_keys.h) and the shift state it keeps in the data area:
//   0040:0017  Right Shift, Left Shift, Ctrl, Alt down; Scroll, Num, Caps Lock on; Insert on
//   0040:0018  Left Ctrl, Left Alt down; Scroll, Num, Caps Lock and Insert held down
//   0040:0096  the last code was E0h; Right Ctrl, Right Alt down; a 101/102-key keyboard

#include "bios/bios_handlers.h"
#include "bios/bios_keys.h"
#include "bios/bios_screen.h"
#include "machine/machine.h"

namespace pc {

namespace {

constexpr std::uint8_t HeldLeftCtrl = 0x01;
constexpr std::uint8_t HeldLeftAlt = 0x02;
constexpr std::uint8_t HeldScrollLock = 0x10;
constexpr std::uint8_t HeldNumLock = 0x20;
constexpr std::uint8_t HeldCapsLock = 0x40;
constexpr std::uint8_t HeldInsert = 0x80;
constexpr std::uint8_t LastCodeE0 = 0x02;
constexpr std::uint8_t RightCtrlDown = 0x04;
constexpr std::uint8_t RightAltDown = 0x08;

void set_bit(std::uint8_t& flags, std::uint8_t bit, bool on)
{
    flags = static_cast<std::uint8_t>(on ? flags | bit : flags & ~bit);
}

// Whether the key acts as Insert: the grey one, or keypad 0 while it is no digit.
bool is_insert(const KeyDefinition& key, std::uint8_t flags)
{
    if (key.make != ScanInsert)
        return false;
    if (key.extended)
        return true;
    const bool shift = (flags & (ShiftLeft | ShiftRight)) != 0;
    return shift == ((flags & ShiftNumLock) != 0);
}

struct KeyboardFlags {
    std::uint8_t shift, held, more;
};

void keep_key_state(const KeyDefinition& key, bool pressed, KeyboardFlags& f)
{
    const auto lock = [&](std::uint8_t on_bit, std::uint8_t held_bit) {
        // A lock toggles when it goes down, not again while the keyboard repeats it.
        if (pressed && (f.held & held_bit) == 0)
            f.shift ^= on_bit;
        set_bit(f.held, held_bit, pressed);
    };
    switch (key.kind) {
    case KeyKind::shift_left: set_bit(f.shift, ShiftLeft, pressed); return;
    case KeyKind::shift_right: set_bit(f.shift, ShiftRight, pressed); return;
    case KeyKind::ctrl:
        if (key.extended)
            set_bit(f.more, RightCtrlDown, pressed);
        else
            set_bit(f.held, HeldLeftCtrl, pressed);
        set_bit(f.shift, ShiftCtrl, (f.more & RightCtrlDown) || (f.held & HeldLeftCtrl));
        return;
    case KeyKind::alt:
        if (key.extended)
            set_bit(f.more, RightAltDown, pressed);
        else
            set_bit(f.held, HeldLeftAlt, pressed);
        set_bit(f.shift, ShiftAlt, (f.more & RightAltDown) || (f.held & HeldLeftAlt));
        return;
    case KeyKind::caps_lock: lock(ShiftCapsLock, HeldCapsLock); return;
    case KeyKind::num_lock: lock(ShiftNumLock, HeldNumLock); return;
    case KeyKind::scroll_lock: lock(ShiftScrollLock, HeldScrollLock); return;
    default:
        if (is_insert(key, f.shift))
            lock(ShiftInsert, HeldInsert);
        return;
    }
}

// The keystroke at the head of the buffer as function 00h/01h sees it: the ones only the
// enhanced functions give are dropped on the way.
std::optional<KeyStroke> standard_head(Keyboard& keyboard)
{
    while (const std::optional<KeyStroke> key = keyboard.peek()) {
        if (const std::optional<KeyStroke> standard = standard_keystroke(*key))
            return standard;
        keyboard.pop();
    }
    return std::nullopt;
}

}  // namespace

void bios_keyboard_handler()
{
    Machine& machine = bound_machine();
    Memory& memory = machine.memory();
    const std::uint8_t code = machine.port_in(KeyboardDataPort);
    KeyboardFlags f{load_byte(memory, BiosShiftFlagsAddress), load_byte(memory, BiosShiftFlags2Address),
                    load_byte(memory, BiosKeyboardFlags3Address)};
    if (code == ScanExtendedPrefix) {
        store_byte(memory, BiosKeyboardFlags3Address, static_cast<std::uint8_t>(f.more | LastCodeE0));
        machine.port_out(PicCommandPort, PicNonSpecificEoi);
        return;
    }
    const bool extended = (f.more & LastCodeE0) != 0;
    f.more &= static_cast<std::uint8_t>(~LastCodeE0);
    const bool pressed = (code & ScanBreakBit) == 0;
    // Codes the table lacks (the shifts a keyboard sends round Print Screen, after E0h) change
    // nothing.
    if (const KeyDefinition* key = key_by_make(static_cast<std::uint8_t>(code & ~ScanBreakBit), extended)) {
        const std::uint8_t before = f.shift;
        keep_key_state(*key, pressed, f);
        if (pressed)
            if (const std::optional<KeyStroke> stroke = keystroke_for(*key, before))
                machine.keyboard().push(*stroke);
    }
    store_byte(memory, BiosShiftFlagsAddress, f.shift);
    store_byte(memory, BiosShiftFlags2Address, f.held);
    store_byte(memory, BiosKeyboardFlags3Address, f.more);
    machine.port_out(PicCommandPort, PicNonSpecificEoi);
}

void bios_key_service()
{
    Machine& machine = bound_machine();
    Cpu& cpu = machine.cpu();
    REGS& regs = cpu.regs;
    cpu.flags |= InterruptFlag;  // the BIOS lets the keyboard interrupt in while it waits
    Keyboard& keyboard = machine.keyboard();
    switch (regs.h.ah) {
    case 0x00:
    case 0x10:
        for (;;) {
            const KeyStroke raw = machine.wait_for_keystroke();
            const std::optional<KeyStroke> key = regs.h.ah == 0x10 ? enhanced_keystroke(raw) : standard_keystroke(raw);
            if (key) {
                regs.h.al = key->ascii;
                regs.h.ah = key->scan;
                return;
            }
        }
    case 0x01:
    case 0x11: {
        machine.key_waiting();  // a sync, and a loop of these is a wait
        std::optional<KeyStroke> key = keyboard.peek();
        if (regs.h.ah == 0x01)
            key = standard_head(keyboard);
        else if (key)
            key = enhanced_keystroke(*key);
        cpu.set_zero(!key);
        if (key) {
            regs.h.al = key->ascii;
            regs.h.ah = key->scan;
        }
        return;
    }
    case 0x02:
        regs.h.al = load_byte(machine.memory(), BiosShiftFlagsAddress);
        return;
    case 0x05:
        // CH scan code, CL ASCII into the buffer: AL 0, or 1 when it is full.
        regs.h.al = keyboard.push({regs.h.cl, regs.h.ch}) ? 0 : 1;
        return;
    case 0x12: {
        Memory& memory = machine.memory();
        const std::uint8_t held = load_byte(memory, BiosShiftFlags2Address);
        const std::uint8_t more = load_byte(memory, BiosKeyboardFlags3Address);
        regs.h.al = load_byte(memory, BiosShiftFlagsAddress);
        // Left Ctrl, Left Alt, Right Ctrl, Right Alt, then the locks held, then SysRq.
        regs.h.ah = static_cast<std::uint8_t>((held & (HeldLeftCtrl | HeldLeftAlt)) | (more & (RightCtrlDown | RightAltDown)) |
                                              (held & (HeldScrollLock | HeldNumLock | HeldCapsLock)) | (held & 0x04) << 5);
        return;
    }
    default:
        function_not_emulated("bios", BiosKeyServiceVector, regs.h.ah);
        return;
    }
}

}  // namespace pc
