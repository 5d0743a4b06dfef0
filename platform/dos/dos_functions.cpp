// DOS's function service (INT 21h): the console output, the time of day and the program's end
// that DOS-style programs call directly.

#include <string>

#include "bios/bios_handlers.h"
#include "machine/machine.h"

namespace pc {

namespace {

// Time of day from the BIOS tick count, as DOS keeps it: to the tick, about 55 ms.
void time_of_day(Machine& machine, REGS& regs)
{
    const std::uint64_t hundredths = std::uint64_t{machine.tick_count()} * 8'640'000 / BiosTicksPerDay;
    regs.h.ch = static_cast<std::uint8_t>(hundredths / 360'000);
    regs.h.cl = static_cast<std::uint8_t>(hundredths / 6'000 % 60);
    regs.h.dh = static_cast<std::uint8_t>(hundredths / 100 % 60);
    regs.h.dl = static_cast<std::uint8_t>(hundredths % 100);
}

// The string at DS:DX up to its '$'. One that has none in its segment ends at the segment's end.
std::string dollar_string(const Machine& machine, const Cpu& cpu)
{
    std::string text;
    std::uint16_t at = cpu.regs.x.dx;
    for (std::uint32_t i = 0; i < 0x10000; ++i, ++at) {
        const auto c = static_cast<char>(machine.ram_byte(linear_address(cpu.sregs.ds, at)));
        if (c == '$')
            break;
        text += c;
    }
    return text;
}

}  // namespace

void dos_function_service()
{
    Machine& machine = bound_machine();
    Cpu& cpu = machine.cpu();
    REGS& regs = cpu.regs;
    cpu.flags |= InterruptFlag;
    switch (regs.h.ah) {
    case 0x02: {
        const char c = static_cast<char>(regs.h.dl);
        machine.write_console(std::string_view(&c, 1));
        regs.h.al = regs.h.dl;
        return;
    }
    case 0x09:
        machine.write_console(dollar_string(machine, cpu));
        regs.h.al = '$';
        return;
    case 0x2C:
        time_of_day(machine, regs);
        return;
    case 0x4C:
        throw MachineStopped(StopReason::program_exit, regs.h.al);
    default:
        function_not_emulated("dos", DosFunctionVector, regs.h.ah);
        return;
    }
}

}  // namespace pc
