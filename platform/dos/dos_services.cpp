// The DOS C library's calls on the BIOS keyboard and clock, memory by segment and offset, and
// the registers of intr and geninterrupt (pc_services.h).

#include "bios/calendar.h"
#include "machine/machine.h"
#include "orbilo/dos.h"
#include "orbilo/pc_services.h"

namespace {

pc::Machine& machine() { return pc::bound_machine(); }

constexpr std::uint8_t BiosKeyRead = 0x00;
constexpr std::uint8_t BiosKeyTest = 0x01;
constexpr std::uint8_t BiosKeyEnhancedRead = 0x10;
constexpr std::uint8_t BiosKeyEnhancedTest = 0x11;
constexpr std::uint8_t BiosKeyEnhancedFlags = 0x12;

}  // namespace

int dos_bioskey(int cmd)
{
    REGS regs;
    regs.h.ah = static_cast<std::uint8_t>(cmd);
    int86(pc::BiosKeyServiceVector, &regs, &regs);
    switch (cmd) {
    case BiosKeyRead:
    case BiosKeyEnhancedRead:
    case BiosKeyEnhancedFlags:
        return regs.x.ax;
    case BiosKeyTest:
    case BiosKeyEnhancedTest:
        return (regs.x.flags & pc::ZeroFlag) != 0 ? 0 : regs.x.ax;
    default:
        return regs.h.al;  // 02h: the shift flags
    }
}

long dos_biostime_ticks()
{
    REGS regs;
    int86(pc::BiosTimeVector, &regs, &regs);
    return static_cast<long>(std::uint32_t{regs.x.cx} << 16 | regs.x.dx);
}

void dos_set_biostime_ticks(long ticks)
{
    REGS regs;
    regs.h.ah = 0x01;
    regs.x.cx = static_cast<std::uint16_t>(static_cast<unsigned long>(ticks) >> 16);
    regs.x.dx = static_cast<std::uint16_t>(ticks);
    int86(pc::BiosTimeVector, &regs, &regs);
}

bool dos_set_date(int year, int month, int day)
{
    REGS regs;
    regs.h.ah = 0x2B;
    regs.x.cx = static_cast<std::uint16_t>(year);
    regs.h.dh = static_cast<std::uint8_t>(month);
    regs.h.dl = static_cast<std::uint8_t>(day);
    if (year != regs.x.cx || month != regs.h.dh || day != regs.h.dl)
        return false;  // no register holds it
    intdos(&regs, &regs);
    return regs.h.al == 0;
}

bool dos_set_time(int hour, int minute, int second, int hundredths)
{
    REGS regs;
    regs.h.ah = 0x2D;
    regs.h.ch = static_cast<std::uint8_t>(hour);
    regs.h.cl = static_cast<std::uint8_t>(minute);
    regs.h.dh = static_cast<std::uint8_t>(second);
    regs.h.dl = static_cast<std::uint8_t>(hundredths);
    if (hour != regs.h.ch || minute != regs.h.cl || second != regs.h.dh || hundredths != regs.h.dl)
        return false;
    intdos(&regs, &regs);
    return regs.h.al == 0;
}

bool dos_set_time_since_1970(std::int64_t seconds)
{
    if (seconds < 0)
        return false;
    const pc::CalendarDate date = pc::date_after({1970, 1, 1, 4}, seconds / 86'400);
    const auto second = static_cast<int>(seconds % 86'400);
    return dos_set_date(date.year, date.month, date.day) && dos_set_time(second / 3'600, second / 60 % 60, second % 60, 0);
}

DosDateTime dos_now()
{
    REGS date, time;
    date.h.ah = 0x2A;
    intdos(&date, &date);
    time.h.ah = 0x2C;
    intdos(&time, &time);
    return {date.x.cx, date.h.dh, date.h.dl, date.h.al, time.h.ch, time.h.cl, time.h.dh, time.h.dl};
}

std::int64_t dos_time(std::int64_t* stored)
{
    const DosDateTime now = dos_now();
    const std::int64_t days = pc::days_since_1970({now.year, now.month, now.day, now.weekday});
    const std::int64_t seconds = days * 86'400 + now.hour * 3'600 + now.minute * 60 + now.second;
    if (stored != nullptr)
        *stored = seconds;
    return seconds;
}

DosCalendarTime dos_calendar_time(std::int64_t seconds)
{
    std::int64_t days = seconds / 86'400;
    std::int64_t second = seconds % 86'400;
    if (second < 0) {
        second += 86'400;
        --days;
    }
    const pc::CalendarDate date = pc::date_after({1970, 1, 1, 4}, days);
    const std::int64_t yearday = days - pc::days_since_1970({date.year, 1, 1, 0});
    return {date.year,
            date.month,
            date.day,
            static_cast<int>(second / 3'600),
            static_cast<int>(second / 60 % 60),
            static_cast<int>(second % 60),
            date.weekday,
            static_cast<int>(yearday)};
}

std::int64_t dos_seconds_since_1970(int year, int month_from_0, int day, int hour, int minute, int second)
{
    year += month_from_0 / 12;
    month_from_0 %= 12;
    if (month_from_0 < 0) {
        month_from_0 += 12;
        --year;
    }
    const std::int64_t days = pc::days_since_1970({year, month_from_0 + 1, 1, 0}) + day - 1;
    return days * 86'400 + std::int64_t{hour} * 3'600 + std::int64_t{minute} * 60 + second;
}

long dos_clock()
{
    pc::Machine& m = machine();
    m.read_clock();
    return static_cast<long>(m.ticks_since_power_on());
}

namespace {

// A memory function: 0, or DOS's error code from AX with the carry set; BX comes back in regs.
unsigned memory_call(std::uint8_t function, unsigned segment, unsigned paragraphs, REGS& regs)
{
    SREGS segments = pc::Machine::program_segments();
    segments.es = static_cast<std::uint16_t>(segment);
    regs.h.ah = function;
    regs.x.bx = static_cast<std::uint16_t>(paragraphs);
    intdosx(&regs, &regs, &segments);
    return regs.x.cflag ? regs.x.ax : 0u;
}

}  // namespace

unsigned dos_allocate_memory(unsigned paragraphs, unsigned& segment, unsigned& largest)
{
    REGS regs;
    const unsigned error = memory_call(0x48, 0, paragraphs, regs);
    if (error == 0)
        segment = regs.x.ax;
    else
        largest = regs.x.bx;
    return error;
}

unsigned dos_free_memory(unsigned segment)
{
    REGS regs;
    return memory_call(0x49, segment, 0, regs);
}

unsigned dos_resize_memory(unsigned segment, unsigned paragraphs, unsigned& largest)
{
    REGS regs;
    const unsigned error = memory_call(0x4A, segment, paragraphs, regs);
    if (error != 0)
        largest = regs.x.bx;
    return error;
}

int dos_bdos(int function, unsigned dx, unsigned al)
{
    REGS regs;
    regs.h.ah = static_cast<std::uint8_t>(function);
    regs.h.al = static_cast<std::uint8_t>(al);
    regs.x.dx = static_cast<std::uint16_t>(dx);
    intdos(&regs, &regs);
    return regs.x.ax;
}

int dos_peek(std::uint16_t segment, std::uint16_t offset)
{
    pc::Memory& memory = machine().memory();
    const std::uint8_t low = memory.read8(pc::linear_address(segment, offset));
    const std::uint8_t high = memory.read8(pc::linear_address(segment, static_cast<std::uint16_t>(offset + 1)));
    return static_cast<std::int16_t>(low | high << 8);
}

char dos_peekb(std::uint16_t segment, std::uint16_t offset)
{
    return static_cast<char>(machine().memory().read8(pc::linear_address(segment, offset)));
}

void dos_poke(std::uint16_t segment, std::uint16_t offset, int value)
{
    pc::Memory& memory = machine().memory();
    memory.write8(pc::linear_address(segment, offset), static_cast<std::uint8_t>(value));
    memory.write8(pc::linear_address(segment, static_cast<std::uint16_t>(offset + 1)),
                  static_cast<std::uint8_t>(value >> 8));
}

void dos_pokeb(std::uint16_t segment, std::uint16_t offset, char value)
{
    machine().memory().write8(pc::linear_address(segment, offset), static_cast<std::uint8_t>(value));
}

pc::REGS& dos_cpu_registers() { return machine().cpu().regs; }
pc::SREGS& dos_cpu_segments() { return machine().cpu().sregs; }
std::uint16_t& dos_cpu_bp() { return machine().cpu().bp; }
std::uint16_t& dos_cpu_flags() { return machine().cpu().flags; }

void dos_geninterrupt(int number)
{
    pc::Cpu& cpu = machine().cpu();
    const REGS in = cpu.regs;
    SREGS segments = cpu.sregs;
    machine().interrupt(number, in, cpu.regs, &segments);
    cpu.sregs = segments;
}

void dos_intr(int number, REGPACK* pack)
{
    REGS regs;
    regs.x.ax = static_cast<std::uint16_t>(pack->r_ax);
    regs.x.bx = static_cast<std::uint16_t>(pack->r_bx);
    regs.x.cx = static_cast<std::uint16_t>(pack->r_cx);
    regs.x.dx = static_cast<std::uint16_t>(pack->r_dx);
    regs.x.si = static_cast<std::uint16_t>(pack->r_si);
    regs.x.di = static_cast<std::uint16_t>(pack->r_di);
    SREGS segments;
    segments.ds = static_cast<std::uint16_t>(pack->r_ds);
    segments.es = static_cast<std::uint16_t>(pack->r_es);
    pc::Cpu& cpu = machine().cpu();
    cpu.bp = static_cast<std::uint16_t>(pack->r_bp);
    machine().interrupt(number, regs, regs, &segments);
    pack->r_ax = regs.x.ax, pack->r_bx = regs.x.bx, pack->r_cx = regs.x.cx, pack->r_dx = regs.x.dx;
    pack->r_si = regs.x.si, pack->r_di = regs.x.di, pack->r_bp = cpu.bp;
    pack->r_ds = segments.ds, pack->r_es = segments.es, pack->r_flags = regs.x.flags;
}

std::uint16_t dos_handler_segment(pc::InterruptHandler handler) { return machine().bios().address_of(handler).segment; }
std::uint16_t dos_handler_offset(pc::InterruptHandler handler) { return machine().bios().address_of(handler).offset; }
