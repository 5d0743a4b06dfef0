#pragma once
// The real-mode address map of the emulated PC, drawn as a board's memory map is: one row per
// range of linear addresses, from the bottom of the 1 MiB up, with what answers there. The machine
// builds its page table from these rows alone (Machine::map_range); each range is whole 4 KB pages,
// and together they cover the address space once, without gaps or overlaps, which the compiler
// checks below. A range's owner fills it: the VGA its two windows, the BIOS its ROM and data page.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "orbilo/memory_bus.h"

namespace pc {

enum class Route : std::uint8_t {
    bios_data_page,  // RAM, but for the tick count and midnight flag, computed when read
    ram,             // plain bytes
    vga_window,      // display memory: chain-4 as plain bytes, or the Map Mask through a device
    text_screen,     // the text screen's character and attribute bytes
    bios_rom,        // plain bytes, read-only: writes are dropped
    unmapped,        // nothing there: reads give FFh, writes are dropped
};

struct AddressRange {
    std::uint32_t first;
    std::uint32_t last;  // the range's final byte
    Route route;
    std::string_view note;
};

inline constexpr std::array AddressMap = {
    AddressRange{0x00000, 0x00FFF, Route::bios_data_page, "interrupt vectors and BIOS data; the tick count at 046Ch"},
    AddressRange{0x01000, 0x9FFFF, Route::ram, "DOS and the program below the far heap, the heap above"},
    AddressRange{0xA0000, 0xAFFFF, Route::vga_window, "display memory: chain-4 or Map Mask, as the VGA's registers say"},
    AddressRange{0xB0000, 0xB7FFF, Route::unmapped, "monochrome text: no such adapter"},
    AddressRange{0xB8000, 0xBFFFF, Route::text_screen, "the colour text screen, 80 x 25 cells of character and attribute"},
    AddressRange{0xC0000, 0xEFFFF, Route::unmapped, "adapter ROMs and upper memory: none"},
    AddressRange{0xF0000, 0xFFFFF, Route::bios_rom, "BIOS ROM, with the 8 x 8 glyphs at F000:FA6E"},
};

// What is wrong with a map, or nothing: rows must be whole pages, in address order, each starting
// where the one before ended, from 0 to the top of the 1 MiB.
constexpr std::string_view address_map_fault(std::span<const AddressRange> map)
{
    std::uint32_t next = 0;
    for (const AddressRange& range : map) {
        if ((range.first & PageOffsetMask) != 0 || (range.last & PageOffsetMask) != PageOffsetMask)
            return "a range is not a run of whole pages";
        if (range.last < range.first || range.last >= AddressSpaceBytes)
            return "a range ends before it starts or beyond 1 MiB";
        if (range.first < next)
            return "a range overlaps the one before it";
        if (range.first > next)
            return "a gap between two ranges";
        next = range.last + 1;
    }
    return next == AddressSpaceBytes ? std::string_view() : "the map does not reach the top of the 1 MiB";
}
static_assert(address_map_fault(AddressMap).empty(), "the address map must cover the 1 MiB once");

// The one range of a route that has one range.
constexpr const AddressRange& address_range(Route route)
{
    for (const AddressRange& range : AddressMap)
        if (range.route == route)
            return range;
    return AddressMap.back();  // not reached for the routes asked for below
}

}  // namespace pc
