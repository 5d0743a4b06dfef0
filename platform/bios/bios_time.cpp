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
    case 0x01:
        machine.set_tick_count(std::uint32_t{cpu.regs.x.cx} << 16 | cpu.regs.x.dx);
        return;
    case 0x02: {
        // The real-time clock: the tick count's time unless a program set it apart (03h), in
        // BCD, no daylight saving.
        const std::int64_t seconds = machine.rtc_seconds_since_1970() % 86'400;
        cpu.regs.h.ch = to_bcd(static_cast<int>(seconds / 3600));
        cpu.regs.h.cl = to_bcd(static_cast<int>(seconds / 60 % 60));
        cpu.regs.h.dh = to_bcd(static_cast<int>(seconds % 60));
        cpu.regs.h.dl = 0;
        cpu.set_carry(false);
        return;
    }
    case 0x03:
    case 0x05: {
        // Values that are no BCD time or date are refused with the carry set: the clock keeps
        // its time rather than counting from nonsense.
        const std::int64_t now = machine.rtc_seconds_since_1970();
        std::int64_t day = now / 86'400, second = now % 86'400;
        if (cpu.regs.h.ah == 0x03) {
            const int hour = from_bcd(cpu.regs.h.ch), minute = from_bcd(cpu.regs.h.cl), sec = from_bcd(cpu.regs.h.dh);
            if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || sec < 0 || sec > 59) {
                cpu.set_carry(true);
                return;
            }
            second = hour * 3'600 + minute * 60 + sec;
        } else {
            const int century = from_bcd(cpu.regs.h.ch), year = from_bcd(cpu.regs.h.cl);
            const int month = from_bcd(cpu.regs.h.dh), date = from_bcd(cpu.regs.h.dl);
            if (century < 0 || year < 0 || !valid_date(century * 100 + year, month, date)) {
                cpu.set_carry(true);
                return;
            }
            day = days_since_1970({century * 100 + year, month, date});
        }
        machine.set_rtc_seconds_since_1970(day * 86'400 + second);
        cpu.set_carry(false);
        return;
    }
    case 0x04: {
        const CalendarDate date = date_after({1970, 1, 1, 4}, machine.rtc_seconds_since_1970() / 86'400);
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
