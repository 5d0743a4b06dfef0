// DOS's function service (INT 21h), as DOS 5 answers it: console input and output (0Ch: the keys
// typed ahead flushed first), the vectors, memory blocks, the date, the time of day, the version
// and the program's end.

#include <algorithm>
#include <string>

#include "bios/bios_handlers.h"
#include "bios/bios_screen.h"
#include "bios/calendar.h"
#include "machine/machine.h"

namespace pc {

namespace {

constexpr std::uint8_t DosMajorVersion = 5;
constexpr std::uint8_t DosMinorVersion = 0;
constexpr std::uint8_t DosOemId = 0xFF;
constexpr std::uint8_t CtrlC = 0x03;
constexpr std::uint16_t ErrorNotEnoughMemory = 8;
constexpr std::uint16_t ErrorBadMemoryBlock = 9;

// Time of day from the BIOS tick count, as DOS keeps it: to the tick, about 55 ms.
void time_of_day(Machine& machine, REGS& regs)
{
    const std::uint64_t hundredths = std::uint64_t{machine.tick_count()} * 8'640'000 / BiosTicksPerDay;
    regs.h.ch = static_cast<std::uint8_t>(hundredths / 360'000);
    regs.h.cl = static_cast<std::uint8_t>(hundredths / 6'000 % 60);
    regs.h.dh = static_cast<std::uint8_t>(hundredths / 100 % 60);
    regs.h.dl = static_cast<std::uint8_t>(hundredths % 100);
}

// Function 2Dh: CH, CL, DH, DL the hour, minute, second and hundredths. DOS sets the tick count
// and the real-time clock with it, as its clock driver did on an AT; false for no time of day.
bool set_time_of_day(Machine& machine, const REGS& regs)
{
    if (regs.h.ch > 23 || regs.h.cl > 59 || regs.h.dh > 59 || regs.h.dl > 99)
        return false;
    const std::uint64_t hundredths = ((regs.h.ch * 60u + regs.h.cl) * 60u + regs.h.dh) * 100u + regs.h.dl;
    // The tick at or after the time, so that the time read back is no earlier than the one set.
    const std::uint64_t ticks = (hundredths * BiosTicksPerDay + 8'639'999) / 8'640'000;
    const std::int64_t rtc_day = machine.rtc_seconds_since_1970() / 86'400;
    machine.set_tick_count(static_cast<std::uint32_t>(std::min<std::uint64_t>(ticks, BiosTicksPerDay - 1)));
    machine.set_rtc_seconds_since_1970(rtc_day * 86'400 + static_cast<std::int64_t>(hundredths / 100));
    return true;
}

// Function 2Bh: CX, DH, DL the year (1980-2099, DOS's range), month and day; the real-time
// clock's date too. False for no date.
bool set_date(Machine& machine, const REGS& regs)
{
    const CalendarDate date{regs.x.cx, regs.h.dh, regs.h.dl};
    if (regs.x.cx < 1980 || regs.x.cx > 2099 || !valid_date(date.year, date.month, date.day))
        return false;
    const std::int64_t rtc_second = machine.rtc_seconds_since_1970() % 86'400;
    machine.set_date(date);
    machine.set_rtc_seconds_since_1970(days_since_1970(date) * 86'400 + rtc_second);
    return true;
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

void echo(Machine& machine, std::uint8_t c)
{
    const char text = static_cast<char>(c);
    machine.write_console(std::string_view(&text, 1));
}

// A character from the keyboard (0, then the scan code, for keys without one). Ctrl+C ends the
// program, as DOS's own Ctrl+C handler does, where the function checks for it.
std::uint8_t read_character(Machine& machine, bool check_ctrl_c)
{
    const auto c = static_cast<std::uint8_t>(machine.read_key());
    if (check_ctrl_c && c == CtrlC) {
        machine.write_console("^C\r\n");
        throw MachineStopped(StopReason::program_exit, 0);
    }
    return c;
}

// Function 0Ah: a line into the buffer at DS:DX (byte 0 its size, byte 1 the count read, then
// the characters and the carriage return), echoed, with Backspace; a full buffer takes only
// Enter, as DOS keeps one byte for it.
void buffered_input(Machine& machine, const Cpu& cpu)
{
    Memory& memory = machine.memory();
    const auto at = [&](unsigned i) {
        return linear_address(cpu.sregs.ds, static_cast<std::uint16_t>(cpu.regs.x.dx + i));
    };
    const std::uint8_t size = load_byte(memory, at(0));
    if (size == 0)
        return;
    unsigned count = 0;
    for (;;) {
        const std::uint8_t c = read_character(machine, true);
        if (c == 0) {
            read_character(machine, false);  // an extended key: its scan code follows, unused
            continue;
        }
        if (c == '\r')
            break;
        if (c == '\b') {
            if (count > 0) {
                --count;
                machine.write_console("\b \b");
            }
            continue;
        }
        if (count + 1 >= size)
            continue;  // DOS beeps
        store_byte(memory, at(2 + count), c);
        ++count;
        echo(machine, c);
    }
    store_byte(memory, at(2 + count), '\r');
    store_byte(memory, at(1), static_cast<std::uint8_t>(count));
    echo(machine, '\r');
}

void fail(Cpu& cpu, std::uint16_t error)
{
    cpu.regs.x.ax = error;
    cpu.set_carry(true);
}

void memory_function(Machine& machine, Cpu& cpu)
{
    REGS& regs = cpu.regs;
    FarHeap& heap = machine.heap();
    switch (regs.h.ah) {
    case 0x48: {
        const far_ptr<void> block = heap.allocate_paragraphs(regs.x.bx);
        if (block == nullptr) {
            regs.x.bx = static_cast<std::uint16_t>(std::min<std::uint32_t>(heap.largest_free_paragraphs(), 0xFFFF));
            fail(cpu, ErrorNotEnoughMemory);
            return;
        }
        regs.x.ax = block.segment();
        return;
    }
    case 0x49:
        if (!heap.release(far_ptr<void>(cpu.sregs.es, 0)))
            fail(cpu, ErrorBadMemoryBlock);
        return;
    case 0x4A: {
        std::uint32_t largest = 0;
        switch (heap.resize(cpu.sregs.es, regs.x.bx, largest)) {
        case FarHeap::Resize::done:
            return;
        case FarHeap::Resize::no_room:
            regs.x.bx = static_cast<std::uint16_t>(std::min<std::uint32_t>(largest, 0xFFFF));
            fail(cpu, ErrorNotEnoughMemory);
            return;
        case FarHeap::Resize::not_a_block:
            fail(cpu, ErrorBadMemoryBlock);
            return;
        }
        return;
    }
    }
}

}  // namespace

void dos_function_service()
{
    Machine& machine = bound_machine();
    Cpu& cpu = machine.cpu();
    REGS& regs = cpu.regs;
    cpu.flags |= InterruptFlag;
    switch (regs.h.ah) {
    case 0x00:
        throw MachineStopped(StopReason::program_exit, 0);
    case 0x01:
        regs.h.al = read_character(machine, true);
        if (regs.h.al != 0)
            echo(machine, regs.h.al);
        return;
    case 0x02: {
        echo(machine, regs.h.dl);
        regs.h.al = regs.h.dl;
        return;
    }
    case 0x06:
        if (regs.h.dl != 0xFF) {
            echo(machine, regs.h.dl);
            regs.h.al = regs.h.dl;
            return;
        }
        // Input without a wait: ZF set and AL 0 when no key waits.
        if (!machine.key_waiting()) {
            regs.h.al = 0;
            cpu.set_zero(true);
            return;
        }
        regs.h.al = read_character(machine, false);
        cpu.set_zero(false);
        return;
    case 0x07:
        regs.h.al = read_character(machine, false);
        return;
    case 0x08:
        regs.h.al = read_character(machine, true);
        return;
    case 0x09:
        machine.write_console(dollar_string(machine, cpu));
        regs.h.al = '$';
        return;
    case 0x0A:
        buffered_input(machine, cpu);
        return;
    case 0x0B:
        regs.h.al = machine.key_waiting() ? 0xFF : 0x00;
        return;
    case 0x0C:
        // The keys typed ahead thrown away, then the input function AL names; for any other AL
        // the flush alone.
        machine.sync();
        machine.keyboard().clear();
        if (regs.h.al == 0x01 || regs.h.al == 0x06 || regs.h.al == 0x07 || regs.h.al == 0x08 || regs.h.al == 0x0A) {
            regs.h.ah = regs.h.al;
            dos_function_service();
            regs.h.ah = 0x0C;  // as DOS gives the caller's AH back
        }
        return;
    case 0x25:
        if (const InterruptHandler handler = machine.bios().handler_at(cpu.sregs.ds, regs.x.dx))
            machine.set_vector(regs.h.al, handler);
        else
            machine.bios().not_emulated("dos: INT 21h function 25h with an address no vector held",
                                        "the vector keeps its handler");
        return;
    case 0x2A: {
        machine.poll_clock();
        const CalendarDate date = machine.date();
        regs.x.cx = static_cast<std::uint16_t>(date.year);
        regs.h.dh = static_cast<std::uint8_t>(date.month);
        regs.h.dl = static_cast<std::uint8_t>(date.day);
        regs.h.al = static_cast<std::uint8_t>(date.weekday);
        return;
    }
    case 0x2B:
        regs.h.al = set_date(machine, regs) ? 0x00 : 0xFF;
        return;
    case 0x2C:
        machine.poll_clock();
        time_of_day(machine, regs);
        return;
    case 0x2D:
        regs.h.al = set_time_of_day(machine, regs) ? 0x00 : 0xFF;
        return;
    case 0x30:
        // AL 00h or 01h: the OEM number or the version flag in BH; both 0 for the rest.
        regs.h.bh = regs.h.al == 0x01 ? 0x00 : DosOemId;
        regs.h.al = DosMajorVersion;
        regs.h.ah = DosMinorVersion;
        regs.h.bl = 0;
        regs.x.cx = 0;
        return;
    case 0x35: {
        const FarAddress address = machine.bios().address_of(machine.vector(regs.h.al));
        cpu.sregs.es = address.segment;
        regs.x.bx = address.offset;
        return;
    }
    case 0x48:
    case 0x49:
    case 0x4A:
        memory_function(machine, cpu);
        return;
    case 0x4C:
        throw MachineStopped(StopReason::program_exit, regs.h.al);
    default:
        function_not_emulated("dos", DosFunctionVector, regs.h.ah);
        return;
    }
}

}  // namespace pc
