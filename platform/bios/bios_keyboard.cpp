// The BIOS's keyboard handler (INT 09h) and key service (INT 16h).

#include "bios/bios_handlers.h"
#include "machine/machine.h"

namespace pc {

namespace {

// Make codes of the keys that change the shift state rather than queue a key.
constexpr std::uint8_t ScanCtrl = 0x1D;
constexpr std::uint8_t ScanLeftShift = 0x2A;
constexpr std::uint8_t ScanRightShift = 0x36;
constexpr std::uint8_t ScanAlt = 0x38;
constexpr std::uint8_t ScanCapsLock = 0x3A;
constexpr std::uint8_t ScanNumLock = 0x45;
constexpr std::uint8_t ScanScrollLock = 0x46;

// The shift flag a key holds while down, or toggles at each press (the locks); 0 for other keys.
struct ShiftKey {
    std::uint8_t flag = 0;
    bool toggles = false;
};

constexpr ShiftKey shift_key(std::uint8_t make)
{
    switch (make) {
    case ScanCtrl: return {ShiftCtrl, false};
    case ScanLeftShift: return {ShiftLeft, false};
    case ScanRightShift: return {ShiftRight, false};
    case ScanAlt: return {ShiftAlt, false};
    case ScanCapsLock: return {ShiftCapsLock, true};
    case ScanNumLock: return {ShiftNumLock, true};
    case ScanScrollLock: return {ShiftScrollLock, true};
    default: return {};
    }
}

}  // namespace

void bios_keyboard_handler()
{
    Machine& machine = bound_machine();
    const std::uint8_t code = machine.port_in(KeyboardDataPort);
    const bool released = (code & ScanBreakBit) != 0;
    const ShiftKey shift = shift_key(static_cast<std::uint8_t>(code & ~ScanBreakBit));
    if (shift.flag != 0) {
        Memory& memory = machine.memory();
        std::uint8_t flags = memory.read8(BiosShiftFlagsAddress);
        if (shift.toggles)
            flags = released ? flags : static_cast<std::uint8_t>(flags ^ shift.flag);
        else
            flags = released ? static_cast<std::uint8_t>(flags & ~shift.flag) : static_cast<std::uint8_t>(flags | shift.flag);
        memory.write8(BiosShiftFlagsAddress, flags);
    } else if (!released) {
        if (const std::optional<KeyStroke>& key = machine.keyboard_controller().keystroke_of_output())
            machine.keyboard().push(*key);
    }
    machine.port_out(PicCommandPort, PicNonSpecificEoi);
}

void bios_key_service()
{
    Machine& machine = bound_machine();
    Cpu& cpu = machine.cpu();
    cpu.flags |= InterruptFlag;  // the BIOS lets the keyboard interrupt in while it waits
    switch (cpu.regs.h.ah) {
    case 0x00: {
        const KeyStroke key = machine.wait_for_keystroke();
        cpu.regs.h.al = key.ascii;
        cpu.regs.h.ah = key.scan;
        return;
    }
    case 0x01: {
        machine.key_waiting();  // a sync, and a loop of these is a wait
        const std::optional<KeyStroke> key = machine.keyboard().peek();
        cpu.set_zero(!key);
        if (key) {
            cpu.regs.h.al = key->ascii;
            cpu.regs.h.ah = key->scan;
        }
        return;
    }
    case 0x02:
        cpu.regs.h.al = machine.memory().read8(BiosShiftFlagsAddress);
        return;
    default:
        function_not_emulated("bios", BiosKeyServiceVector, cpu.regs.h.ah);
        return;
    }
}

}  // namespace pc
