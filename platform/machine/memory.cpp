#include "machine/memory.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace pc {

namespace {

void check_range(std::uint32_t first, std::uint32_t last)
{
    if ((first & PageOffsetMask) != 0 || (last & PageOffsetMask) != PageOffsetMask || last < first ||
        last >= AddressSpaceBytes)
        throw std::logic_error("memory: range " + std::to_string(first) + "-" + std::to_string(last) +
                               " is not a run of whole pages");
}

}  // namespace

std::uint32_t MemoryDevice::read32(std::uint32_t linear)
{
    std::uint32_t value = 0;
    for (unsigned i = 0; i < 4; ++i)
        value |= std::uint32_t{read8(linear + i)} << (8 * i);
    return value;
}

void MemoryDevice::fill(std::uint32_t linear, std::uint8_t value, std::uint32_t count)
{
    for (std::uint32_t i = 0; i < count; ++i)
        write8(linear + i, value);
}

Memory::Memory()
{
    unmapped_reads_.fill(0xFF);
    unmap(0, AddressSpaceBytes - 1);
}

void Memory::put_page(std::uint32_t page, const Page& mapped, std::uint8_t* latches, Cell* const* plane)
{
    pages_[page] = mapped;
    page_latches_[page] = latches;
    page_planes_[page] = plane;
}

void Memory::map_plain(std::uint32_t first, std::uint32_t last, Cell* backing)
{
    check_range(first, last);
    if (backing == nullptr)
        throw std::logic_error("memory: a plain page needs its bytes (a page without them is a device's)");
    for (std::uint32_t page = first >> PageShift; page <= last >> PageShift; ++page) {
        Cell* cells = backing + ((page << PageShift) - first);
        put_page(page, Page{reinterpret_cast<const std::uint8_t*>(cells), cells, nullptr});
    }
}

void Memory::map_rom(std::uint32_t first, std::uint32_t last, const std::uint8_t* backing)
{
    check_range(first, last);
    if (backing == nullptr)
        throw std::logic_error("memory: a ROM page needs its bytes (a page without them is a device's)");
    for (std::uint32_t page = first >> PageShift; page <= last >> PageShift; ++page)
        put_page(page, Page{backing + ((page << PageShift) - first), dropped_writes_.data(), nullptr});
}

void Memory::map_device(std::uint32_t first, std::uint32_t last, MemoryDevice* device, bool has_polled_bytes)
{
    check_range(first, last);
    for (std::uint32_t page = first >> PageShift; page <= last >> PageShift; ++page)
        put_page(page, Page{nullptr, nullptr, device, has_polled_bytes});
}

void Memory::map_planar(std::uint32_t first, std::uint32_t last, MemoryDevice* device, Cell* const* plane)
{
    check_range(first, last);
    if (device == nullptr || plane == nullptr || (first & 0xFFFF) != 0)
        throw std::logic_error("memory: planar memory needs its device and its plane, from a 64 KB boundary");
    for (std::uint32_t page = first >> PageShift; page <= last >> PageShift; ++page)
        put_page(page, Page{nullptr, nullptr, device}, nullptr, plane);
}

void Memory::map_latched(std::uint32_t first, std::uint32_t last, Cell* backing, std::uint8_t* latches,
                         MemoryDevice* device)
{
    check_range(first, last);
    if (backing == nullptr || latches == nullptr || device == nullptr)
        throw std::logic_error("memory: latched memory needs its bytes, its latches and its device");
    for (std::uint32_t page = first >> PageShift; page <= last >> PageShift; ++page)
        put_page(page, Page{nullptr, backing + ((page << PageShift) - first), device}, latches);
}

void Memory::unmap(std::uint32_t first, std::uint32_t last)
{
    check_range(first, last);
    for (std::uint32_t page = first >> PageShift; page <= last >> PageShift; ++page)
        put_page(page, Page{unmapped_reads_.data(), dropped_writes_.data(), nullptr});
}

std::uint32_t MemoryBus::read32(std::uint32_t linear)
{
    linear &= AddressMask;
    const Page& page = pages_[linear >> PageShift];
    if ((linear & PageOffsetMask) <= PageBytes - 4) {
        if (page.read == nullptr) {
            note_read(page, linear);
            return page.device->read32(linear);
        }
        touched_ = AllWatchers;
        std::uint32_t value = 0;
        const std::uint8_t* bytes = page.read + (linear & PageOffsetMask);
        for (unsigned i = 0; i < 4; ++i)
            value |= std::uint32_t{bytes[i]} << (8 * i);
        return value;
    }
    std::uint32_t value = 0;
    for (unsigned i = 0; i < 4; ++i)
        value |= std::uint32_t{read8(linear + i)} << (8 * i);
    return value;
}

std::uint8_t MemoryBus::peek8(std::uint32_t linear) const
{
    const Page& page = pages_[(linear & AddressMask) >> PageShift];
    if (page.device != nullptr)
        return page.device->peek8(linear & AddressMask);
    return page.read[linear & PageOffsetMask];
}

bool Memory::take_written(std::uint32_t first, std::uint32_t last)
{
    check_range(first, last);
    bool written = false;
    for (std::uint32_t page = first >> PageShift; page <= last >> PageShift; ++page) {
        written = written || pages_[page].written;
        pages_[page].written = false;
    }
    return written;
}

void MemoryBus::fill(std::uint32_t linear, std::uint8_t value, std::uint32_t count)
{
    touched_ = AllWatchers;
    mark_written(linear & AddressMask, count);
    while (count > 0) {
        linear &= AddressMask;
        const std::uint32_t in_page = std::min(count, PageBytes - (linear & PageOffsetMask));
        const Page& page = pages_[linear >> PageShift];
        if (page.write == nullptr) {
#ifdef __EMSCRIPTEN__
            ++device_stores_under_way;  // see write_to_device
            page.device->fill(linear, value, in_page);
            --device_stores_under_way;
#else
            page.device->fill(linear, value, in_page);
#endif
        } else
            std::memset(page.write + (linear & PageOffsetMask), value, in_page);
        linear += in_page;
        count -= in_page;
    }
}

void MemoryBus::copy_runs(std::uint32_t destination, std::uint32_t source, std::uint32_t count)
{
    touched_ = AllWatchers;
    mark_written(destination, count);
    while (count > 0) {
        destination &= AddressMask;
        source &= AddressMask;
        std::uint32_t run = std::min({count, PageBytes - (destination & PageOffsetMask),
                                      PageBytes - (source & PageOffsetMask)});
        const Page& to = pages_[destination >> PageShift];
        const Page& from = pages_[source >> PageShift];
        if (to.write != nullptr && from.read != nullptr) {
            auto* out = reinterpret_cast<std::uint8_t*>(to.write + (destination & PageOffsetMask));
            const std::uint8_t* in = from.read + (source & PageOffsetMask);
            // A copy runs from the lowest address upward, like REP MOVS: an overlap that starts
            // ahead of the source repeats the bytes already copied.
            if (out > in && out < in + run) {
                for (std::uint32_t i = 0; i < run; ++i)
                    out[i] = in[i];
            } else {
                std::memmove(out, in, run);
            }
        } else {
            for (std::uint32_t i = 0; i < run; ++i)
                write8(destination + i, read8(source + i));
        }
        destination += run;
        source += run;
        count -= run;
    }
}

std::uint8_t* MemoryBus::plain_bytes(std::uint32_t linear, std::uint32_t count)
{
    if (count == 0 || linear + count > AddressSpaceBytes)
        return nullptr;
    const std::uint32_t first = linear >> PageShift;
    const std::uint32_t last = (linear + count - 1) >> PageShift;
    Cell* const store = pages_[first].write;
    for (std::uint32_t page = first; page <= last; ++page) {
        const Page& at = pages_[page];
        Cell* const expected = store + ((page - first) << PageShift);
        if (at.device != nullptr || at.write != expected || reinterpret_cast<const Cell*>(at.read) != expected ||
            at.write == dropped_writes_.data())
            return nullptr;
    }
    touched_ = AllWatchers;
    mark_written(linear, count);
    return reinterpret_cast<std::uint8_t*>(store) + (linear & PageOffsetMask);
}

void MemoryBus::write_from(std::uint32_t destination, const std::uint8_t* source, std::uint32_t count)
{
    touched_ = AllWatchers;
    mark_written(destination & AddressMask, count);
    while (count > 0) {
        destination &= AddressMask;
        const std::uint32_t run = std::min(count, PageBytes - (destination & PageOffsetMask));
        const Page& to = pages_[destination >> PageShift];
        if (to.write != nullptr) {
            std::memcpy(to.write + (destination & PageOffsetMask), source, run);
        } else {
            for (std::uint32_t i = 0; i < run; ++i)
                to.device->write8(destination + i, source[i]);
        }
        destination += run;
        source += run;
        count -= run;
    }
}

}  // namespace pc
