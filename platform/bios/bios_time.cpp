// The BIOS's timer handler (INT 08h), its time service (INT 1Ah) and the user tick (INT 1Ch).

#include "bios/bios_handlers.h"
#include "bios/calendar.h"
#include "machine/machine.h"

namespace pc {

void bios_timer_handler()
{
    Machine& machine = bound_machine();
    machine.count_bios_tick();
    machine.call_vector(BiosUserTickVector);
    machine.port_out(PicCommandPort, PicNonSpecificEoi);
}

void bios_user_tick() {}

void bios_time_service()
{
    Machine& machine = bound_machine();
    Cpu& cpu = machine.cpu();
    // Each read is a poll of the tick count: a loop of them waits for the next tick at no cost.
    if (cpu.regs.h.ah == 0x00 || cpu.regs.h.ah == 0x02 || cpu.regs.h.ah == 0x04)
        machine.poll_clock();
    switch (cpu.regs.h.ah) {
    case 0x00: {
        bool midnight = false;
        const std::uint32_t ticks = machine.read_tick_count_and_midnight(midnight);
        cpu.regs.x.cx = static_cast<std::uint16_t>(ticks >> 16);
        cpu.regs.x.dx = static_cast<std::uint16_t>(ticks);
        cpu.regs.h.al = midnight ? 1 : 0;
        return;
    }
    case 0x02: {
        // The real-time clock, which keeps the same time as the tick count: BCD, no daylight
        // saving.
        const std::uint64_t seconds = std::uint64_t{machine.tick_count()} * 86'400 / BiosTicksPerDay;
        cpu.regs.h.ch = to_bcd(static_cast<int>(seconds / 3600));
        cpu.regs.h.cl = to_bcd(static_cast<int>(seconds / 60 % 60));
        cpu.regs.h.dh = to_bcd(static_cast<int>(seconds % 60));
        cpu.regs.h.dl = 0;
        cpu.set_carry(false);
        return;
    }
    case 0x04: {
        const CalendarDate date = machine.date();
        cpu.regs.h.ch = to_bcd(date.year / 100);
        cpu.regs.h.cl = to_bcd(date.year % 100);
        cpu.regs.h.dh = to_bcd(date.month);
        cpu.regs.h.dl = to_bcd(date.day);
        cpu.set_carry(false);
        return;
    }
    default:
        function_not_emulated("bios", BiosTimeVector, cpu.regs.h.ah);
        return;
    }
}

}  // namespace pc
