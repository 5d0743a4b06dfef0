// The graphics controller: how CPU loads and stores reach the four planes through the latches.
//
// Every load fills the four latches with the planes' bytes at its offset. Read mode 0 returns
// one plane's byte (Read Map Select; in chain-4 the address's own plane); read mode 1 returns a
// 1 in each bit where the planes that Color Don't Care enables all equal Color Compare.
// A store combines, for each plane, data chosen by the write mode with the latch:
//   mode 0: set/reset where Enable Set/Reset has the plane's bit, else the rotated CPU byte;
//   mode 1: the latch itself (a copy of four pixels with one byte);
//   mode 2: the CPU byte's bit of the plane, replicated;
//   mode 3: set/reset, under a bit mask ANDed with the rotated CPU byte;
// then (modes 0, 2 and 3) the logical function with the latch and the bit mask, which keeps the
// latch's bit where it is 0. Map Mask (or, in chain-4, the address) picks the planes written.

#include <bit>
#include <cstring>

#include "vga/vga.h"

namespace pc {

namespace {

std::uint8_t rotate_right(std::uint8_t value, unsigned count)
{
    count &= 7;
    return count == 0 ? value : static_cast<std::uint8_t>((value >> count) | (value << (8 - count)));
}

std::uint8_t replicated(unsigned bits, unsigned plane) { return (bits >> plane) & 1 ? 0xFF : 0x00; }

// Where a CPU address lands: its plane offset, and in chain-4 the one plane it reaches.
struct WindowAddress {
    std::uint32_t offset;
    int plane;  // -1: every plane the Map Mask enables
};

WindowAddress window_address(bool chained, std::uint32_t linear)
{
    const std::uint32_t address = linear - VgaWindowFirst;
    if (chained)
        return {address & ~3u, static_cast<int>(address & 3)};
    return {address, -1};
}

}  // namespace

std::uint8_t Vga::load(std::uint32_t offset, unsigned plane)
{
    const std::uint8_t* bytes = vram_.data() + vram_index(0, offset & 0xFFFF);
    std::memcpy(latches_.data(), bytes, 4);
    if ((graphics_[GcGraphicsMode] & GcGraphicsModeReadCompare) == 0)
        return latches_[plane & 3];
    const unsigned care = graphics_[GcColorDontCare];
    const unsigned compare = graphics_[GcColorCompare];
    std::uint8_t differs = 0;
    for (unsigned p = 0; p < 4; ++p)
        if (care & (1u << p))
            differs |= latches_[p] ^ replicated(compare, p);
    return static_cast<std::uint8_t>(~differs);
}

void Vga::store(std::uint32_t offset, std::uint8_t value, unsigned plane_mask)
{
    std::uint8_t* bytes = vram_.data() + vram_index(0, offset & 0xFFFF);
    if (plain_stores_) {
        for (unsigned p = 0; p < 4; ++p)
            if (plane_mask & (1u << p))
                bytes[p] = value;
        return;
    }
    const unsigned write_mode = graphics_[GcGraphicsMode] & 0x03;
    if (write_mode == 1) {
        for (unsigned p = 0; p < 4; ++p)
            if (plane_mask & (1u << p))
                bytes[p] = latches_[p];
        return;
    }
    const unsigned set_reset = graphics_[GcSetReset];
    const unsigned enable = graphics_[GcEnableSetReset];
    const unsigned rotate = graphics_[GcDataRotate] & 7;
    const unsigned function = (graphics_[GcDataRotate] >> 3) & 3;
    std::uint8_t bit_mask = graphics_[GcBitMask];
    const std::uint8_t rotated = rotate_right(value, rotate);
    if (write_mode == 3)
        bit_mask &= rotated;
    for (unsigned p = 0; p < 4; ++p) {
        if ((plane_mask & (1u << p)) == 0)
            continue;
        std::uint8_t data = 0;
        switch (write_mode) {
        case 0:
            data = (enable & (1u << p)) ? replicated(set_reset, p) : rotated;
            break;
        case 2:
            data = replicated(value, p);
            break;
        default:
            data = replicated(set_reset, p);
            break;
        }
        const std::uint8_t latch = latches_[p];
        switch (function) {
        case 1:
            data &= latch;
            break;
        case 2:
            data |= latch;
            break;
        case 3:
            data ^= latch;
            break;
        default:
            break;
        }
        bytes[p] = static_cast<std::uint8_t>((data & bit_mask) | (latch & ~bit_mask));
    }
}

std::uint8_t Vga::PlanarWindow::read8(std::uint32_t linear)
{
    const WindowAddress at = window_address(vga_.chained(), linear);
    return vga_.load(at.offset, at.plane >= 0 ? static_cast<unsigned>(at.plane) : vga_.graphics_[GcReadMapSelect]);
}

void Vga::follow_graphics_write()
{
    follow_graphics_state();
    if (!plain_window())
        map_window();
}

void Vga::set_store_path(StorePath path)
{
    store_path_ = path;
    plane_stores_.fill(nullptr);
    if (path == StorePath::unchained_replace)
        for (unsigned plane = 0; plane < 4; ++plane)
            plane_stores_[1u << plane] = vram_.cells() + plane;
    plane_store_ = plane_stores_[plane_write_mask_];
}

void Vga::settle_store_path()
{
    follow_graphics_state();
    if (plain_window())
        map_window();
}

void Vga::store_unchained(std::uint32_t offset, std::uint8_t value)
{
    // The four planes' bytes at one offset are adjacent (vram_index): one 32-bit word, plane p
    // its byte p, of which the Map Mask's planes take the value.
    std::uint8_t* bytes = vram_.data() + vram_index(0, offset);
    const unsigned mask = plane_write_mask_;
    if ((mask & (mask - 1)) == 0) {
        // One plane (mode X's pixel) or none: a byte store, which no later store waits on.
        if (mask != 0)
            bytes[std::countr_zero(mask)] = value;
        return;
    }
    if constexpr (std::endian::native == std::endian::little) {
        const std::uint32_t planes = ((mask * 0x0020'4081u) & 0x0101'0101u) * 0xFFu;
        std::uint32_t word;
        std::memcpy(&word, bytes, 4);
        word = (word & ~planes) | (value * 0x0101'0101u & planes);
        std::memcpy(bytes, &word, 4);
    } else {
        for (unsigned p = 0; p < 4; ++p)
            if (mask & (1u << p))
                bytes[p] = value;
    }
}

void Vga::store_through_controller(std::uint32_t offset, std::uint8_t value)
{
    if (store_path_ == StorePath::unsettled)
        settle_store_path();
    if (store_path_ == StorePath::unchained_replace)
        return store_unchained(offset, value);
    const WindowAddress at = window_address(chained(), offset + VgaWindowFirst);
    store(at.offset, value, at.plane >= 0 ? 1u << at.plane : plane_write_mask_);
}

void Vga::PlanarWindow::write8(std::uint32_t linear, std::uint8_t value)
{
    // Mode X's store: chain-4 off, the controller replacing bytes.
    if (vga_.store_path_ == StorePath::unchained_replace) [[likely]]
        return vga_.store_unchained(linear - VgaWindowFirst, value);
    vga_.store_through_controller(linear - VgaWindowFirst, value);
}

std::uint8_t Vga::PlanarWindow::peek8(std::uint32_t linear) const
{
    const WindowAddress at = window_address(vga_.chained(), linear);
    const unsigned plane = at.plane >= 0 ? static_cast<unsigned>(at.plane) : vga_.graphics_[GcReadMapSelect] & 3u;
    return vga_.vram_[vram_index(plane, at.offset & 0xFFFF)];
}

void Vga::PlanarWindow::fill(std::uint32_t linear, std::uint8_t value, std::uint32_t count)
{
    if (vga_.store_path_ == StorePath::unsettled)
        vga_.settle_store_path();
    if (vga_.store_path_ != StorePath::unchained_replace) {
        for (std::uint32_t i = 0; i < count; ++i)
            write8(linear + i, value);
        return;
    }
    vga_.fill_unchained(linear - VgaWindowFirst, value, count);
}

void Vga::fill_unchained(std::uint32_t offset, std::uint8_t value, std::uint32_t count)
{
    const unsigned mask = plane_write_mask_;
    std::uint8_t* vram = vram_.data();
    const std::uint32_t end = offset + count;
    const auto fill_one = [&](std::uint32_t at) {
        std::uint8_t* bytes = vram + vram_index(0, at);
        for (unsigned plane = 0; plane < 4; ++plane)
            if (mask & (1u << plane))
                bytes[plane] = value;
    };
    if (mask != 0x0F) {
        while (offset < end)
            fill_one(offset++);
        return;
    }
    // With every plane enabled, the offsets 4k to 4m - 1 fill four runs of the interleaved store,
    // one for each value of (offset AND 3): ragged ends go one offset at a time.
    while (offset < end && (offset & 3) != 0)
        fill_one(offset++);
    const std::uint32_t aligned_end = end & ~3u;
    if (offset < aligned_end) {
        for (std::uint32_t lane = 0; lane < 4; ++lane)
            std::memset(vram + (lane << 16) + offset, value, aligned_end - offset);
        offset = aligned_end;
    }
    while (offset < end)
        fill_one(offset++);
}

}  // namespace pc
