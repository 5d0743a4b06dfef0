#pragma once
// The real-mode address space of the emulated PC as the machine builds it: the memory bus of the
// seam plus the calls that map its pages. Only the machine and its devices map pages.

#include <cstdint>

#include "orbilo/memory_bus.h"

namespace pc {

class Memory final : public MemoryBus {
public:
    Memory();

    // The address map is built from these calls; first and last are linear addresses on page
    // boundaries (last is the final byte of the range).
    // RAM or display memory: the program reads and writes the backing's cells.
    void map_plain(std::uint32_t first, std::uint32_t last, Cell* backing);
    // ROM: reads come from the backing, writes are dropped.
    void map_rom(std::uint32_t first, std::uint32_t last, const std::uint8_t* backing);
    // A device with polled bytes is asked of each read whether it is a poll (MemoryDevice::polled).
    // Display memory that takes stores as plain bytes while every byte read also copies the four
    // bytes of its aligned word into latches (the VGA's in chain-4); the device answers peeks and
    // 32-bit reads the same way. Stores, fills and copies into it are plain.
    void map_latched(std::uint32_t first, std::uint32_t last, Cell* backing, std::uint8_t* latches,
                     MemoryDevice* device);
    void map_device(std::uint32_t first, std::uint32_t last, MemoryDevice* device, bool has_polled_bytes = false);
    // Planar display memory behind its device (first on a 64 KB boundary), whose stores are byte
    // stores into the plane that *plane names while it is not null (memory_bus.h's page_planes_).
    void map_planar(std::uint32_t first, std::uint32_t last, MemoryDevice* device, Cell* const* plane);
    void unmap(std::uint32_t first, std::uint32_t last);

    // Whether any store reached a page of first-last (whole pages, as for map_plain) since the
    // last call for it; the call clears the pages' marks. The VGA asks this of display memory once
    // a frame, so that an unchanged picture need not be scanned out and compared to be known.
    bool take_written(std::uint32_t first, std::uint32_t last);

private:
    void put_page(std::uint32_t page, const Page& mapped, std::uint8_t* latches = nullptr,
                  Cell* const* plane = &no_plane_);
};

}  // namespace pc
