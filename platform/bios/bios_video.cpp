// The BIOS's video service (INT 10h). Colours go through the DAC's ports and pixels through
// display memory, as the BIOS's own code reaches them, so the adapter's state after a call is
// what it would be on the PC.

#include "bios/bios_handlers.h"
#include "machine/machine.h"

namespace pc {

namespace {

constexpr std::uint8_t Mode13h = 0x13;
constexpr std::uint8_t Mode03h = 0x03;
constexpr std::uint16_t Mode13hWidth = 320;

std::uint8_t current_mode(const Machine& machine) { return machine.ram_byte(BiosVideoModeAddress); }

// The pixel's byte in the mode 13h window, with the 16-bit wrap of the BIOS's own arithmetic.
std::uint32_t pixel_address(const REGS& regs)
{
    return VgaWindowFirst + static_cast<std::uint16_t>(regs.x.dx * Mode13hWidth + regs.x.cx);
}

// The DAC functions (AH 10h): one register from BX with DH, CH, CL as red, green, blue, or CX
// registers from BX on, three bytes each, to or from the table at ES:DX.
void dac_function(Machine& machine, Cpu& cpu)
{
    REGS& regs = cpu.regs;
    const auto first = static_cast<std::uint8_t>(regs.x.bx);
    switch (regs.h.al) {
    case 0x10:
        machine.port_out(DacWriteIndexPort, first);
        machine.port_out(DacDataPort, regs.h.dh);
        machine.port_out(DacDataPort, regs.h.ch);
        machine.port_out(DacDataPort, regs.h.cl);
        return;
    case 0x12: {
        machine.port_out(DacWriteIndexPort, first);
        std::uint16_t at = regs.x.dx;
        for (std::uint32_t i = 0; i < 3u * regs.x.cx; ++i, ++at)
            machine.port_out(DacDataPort, machine.memory().read8(linear_address(cpu.sregs.es, at)));
        return;
    }
    case 0x15:
        machine.port_out(DacReadIndexPort, first);
        regs.h.dh = machine.port_in(DacDataPort);
        regs.h.ch = machine.port_in(DacDataPort);
        regs.h.cl = machine.port_in(DacDataPort);
        return;
    case 0x17: {
        machine.port_out(DacReadIndexPort, first);
        std::uint16_t at = regs.x.dx;
        for (std::uint32_t i = 0; i < 3u * regs.x.cx; ++i, ++at)
            machine.memory().write8(linear_address(cpu.sregs.es, at), machine.port_in(DacDataPort));
        return;
    }
    default:
        function_not_emulated("bios", BiosVideoVector, static_cast<std::uint16_t>(0x1000 | regs.h.al));
        return;
    }
}

}  // namespace

void bios_video_service()
{
    Machine& machine = bound_machine();
    Cpu& cpu = machine.cpu();
    REGS& regs = cpu.regs;
    cpu.flags |= InterruptFlag;
    const std::uint8_t mode = current_mode(machine);
    switch (regs.h.ah) {
    case 0x00:
        machine.bios().set_video_mode(regs.h.al);
        return;
    case 0x02:
        if (mode == Mode03h)
            machine.move_cursor(regs.h.dh, regs.h.dl);
        return;
    case 0x0C:
        if (mode == Mode13h)
            machine.memory().write8(pixel_address(regs), regs.h.al);
        return;
    case 0x0D:
        if (mode == Mode13h)
            regs.h.al = machine.memory().read8(pixel_address(regs));
        return;
    case 0x0E:
        if (mode == Mode03h)
            machine.console().teletype(static_cast<char>(regs.h.al));
        return;
    case 0x0F:
        regs.h.al = mode;
        regs.h.ah = mode == Mode13h ? 40 : 80;
        regs.h.bh = 0;
        return;
    case 0x10:
        dac_function(machine, cpu);
        return;
    default:
        function_not_emulated("bios", BiosVideoVector, regs.h.ah);
        return;
    }
}

}  // namespace pc
