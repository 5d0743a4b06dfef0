#pragma once
// The parts of the PC BIOS that are not interrupt handlers (those are in bios_handlers.h): the
// video mode set, the data area's tick count and midnight flag, and the ROM with its character
// glyphs.
//
// The mode set (INT 10h function 00h) sets modes 03h, 0Dh, 0Eh, 10h, 12h and 13h. With AL bit 7
// clear it clears the display memory that the mode reaches and loads that mode's palette (the
// default 256-colour palette for 13h, the EGA colours for the others). Other modes are not
// emulated: the call changes nothing and is counted in the machine log, once for each mode.
//
// The tick count at 0040:006C (0000:046C) is computed from the timer when read. It counts the
// BIOS timer handler's runs from the count for the start time of day; at 1,573,040 (1800B0h) it
// returns to 0 and the midnight flag at 0040:0070 becomes non-zero until INT 1Ah function 00h
// reads it. Writes to the count are dropped.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "machine/address_map.h"
#include "machine/clock.h"
#include "machine/machine_log.h"
#include "machine/memory.h"
#include "orbilo/regs.h"

namespace pc {

constexpr std::uint32_t BiosTicksPerDay = 0x1800B0;
constexpr std::uint32_t BiosTickCountAddress = 0x46C;
constexpr std::uint32_t BiosMidnightFlagAddress = 0x470;
constexpr std::uint32_t BiosVideoModeAddress = 0x449;
constexpr std::uint32_t BiosRomFirst = address_range(Route::bios_rom).first;
constexpr std::uint32_t BiosRomLast = address_range(Route::bios_rom).last;
constexpr std::uint16_t BiosEquipmentList = 0x0026;  // INT 11h
constexpr std::uint16_t BiosMemoryKb = 640;          // INT 12h
constexpr Nanoseconds NsPerDay = 86'400'000'000'000;
// What the BIOS here does not draw: text on a screen it did not set (a mode the data area does
// not name, or the adapter's registers set for another by the program).
constexpr const char* BiosUnknownScreenCharacters = "bios: characters on a screen the BIOS did not set (INT 10h 06h-0Ah, 0Eh, 13h)";

// What the data area page needs from the machine: the tick count, read as a poll.
class TickSource {
public:
    virtual ~TickSource() = default;
    // A read of byte (0-3) of the count; the bytes of one word or dword read are one poll.
    virtual std::uint32_t poll_tick_count(unsigned byte) = 0;
    virtual std::uint32_t tick_count() const = 0;
    virtual bool midnight_passed() const = 0;
};

// Page 0 of memory: plain RAM (interrupt vectors, BIOS data) but for the tick count and flag.
// Reads of the tick count are polls: the spin watch judges them, so they are not activity.
class BiosDataPage final : public MemoryDevice {
public:
    BiosDataPage(std::uint8_t* ram, TickSource& ticks) : ram_(ram), ticks_(ticks) {}
    std::uint8_t read8(std::uint32_t linear) override;
    void write8(std::uint32_t linear, std::uint8_t value) override;
    std::uint32_t read32(std::uint32_t linear) override;
    std::uint8_t peek8(std::uint32_t linear) const override;
    bool polled(std::uint32_t linear) const override { return in_tick_count(linear); }

private:
    static bool in_tick_count(std::uint32_t linear)
    {
        return linear >= BiosTickCountAddress && linear < BiosTickCountAddress + 4;
    }

    std::uint8_t* ram_;
    TickSource& ticks_;
};

class Vga;
class Console;

// A real-mode address, as INT 21h function 35h gives a vector's handler.
struct FarAddress {
    std::uint16_t segment = 0;
    std::uint16_t offset = 0;
};

class Bios {
public:
    Bios(Memory& memory, Vga& vga, Console& console, MachineLog& log);
    // The data area as the power-on test leaves it, and text mode 03h.
    void power_on();
    void set_video_mode(std::uint8_t mode_and_flags);
    // The route of the address map that the BIOS fills: its ROM.
    void map_rom();
    // Counts in the machine log that what is not emulated and what the call does instead.
    void not_emulated(const std::string& what, const char* instead);

    // Handlers are host code with no real-mode address; each gets one of its own in the ROM's
    // segment the first time a program asks (INT 21h 35h), so that function 25h can put back
    // the handler a program saved. An address no handler was given names none (null).
    FarAddress address_of(InterruptHandler handler);
    InterruptHandler handler_at(std::uint16_t segment, std::uint16_t offset) const;

private:
    Memory& memory_;
    Vga& vga_;
    Console& console_;
    MachineLog& log_;
    std::array<std::uint8_t, BiosRomLast - BiosRomFirst + 1> rom_{};
    std::vector<InterruptHandler> handler_addresses_;
};

// The tick count at a time of day: a day has 1,573,040 ticks.
constexpr std::uint32_t bios_ticks_for_time_of_day(Nanoseconds time_of_day_ns)
{
    return static_cast<std::uint32_t>(static_cast<__int128>(time_of_day_ns % NsPerDay) * BiosTicksPerDay / NsPerDay);
}

}  // namespace pc
