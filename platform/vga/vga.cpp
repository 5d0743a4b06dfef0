#include "vga/vga.h"

#include <algorithm>
#include <cstring>

namespace pc {

namespace {

// Register values that the BIOS loads for the two modes it sets (IBM VGA mode tables).
constexpr ModeRegisters Mode13h = {
    0x63,
    {0x03, 0x01, 0x0F, 0x00, 0x0E},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0x05, 0x0F, 0xFF},
    {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00, 0x41, 0x00, 0x00, 0x00,
     0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x40, 0x96, 0xB9, 0xA3, 0xFF},
};

constexpr ModeRegisters Mode03h = {
    0x67,
    {0x03, 0x00, 0x03, 0x00, 0x02},
    {0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x0E, 0x00, 0xFF},
    {0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00, 0x4F, 0x0D, 0x0E, 0x00,
     0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF},
};

}  // namespace

Vga::Vga(Memory& memory) : memory_(memory)
{
    reset();  // its windows are mapped when the machine builds the address map
}

void Vga::reset()
{
    vram_.zero();
    text_.zero();
    sequencer_ = {};
    graphics_ = {};
    crtc_ = {};
    dac_.reset();
    frame_serial_ = 0;
    set_registers(Mode03h);
}

void Vga::map_window()
{
    // Chained memory is one run of bytes in the interleaved store; unchained memory needs the
    // Map Mask on every store, so it goes through a device.
    if (chained())
        memory_.map_plain(VgaWindowFirst, VgaWindowLast, vram_.cells());
    else
        memory_.map_device(VgaWindowFirst, VgaWindowLast, &unchained_);
}

void Vga::map_text_screen() { memory_.map_plain(TextWindowFirst, TextWindowLast, text_.cells()); }

bool Vga::take_changes() const
{
    // Every page is asked, so that each starts the next frame unmarked.
    const bool memory_written = memory_.take_written(VgaWindowFirst, TextWindowLast);
    const bool changed = changed_ || memory_written;
    changed_ = false;
    return changed;
}

std::uint64_t Vga::frame_serial_now() const
{
    if (take_changes())
        ++frame_serial_;
    return frame_serial_;
}

void Vga::latch_start_address()
{
    const std::uint16_t start = start_address();
    if (take_changes() || start != latched_start_)
        ++frame_serial_;
    latched_start_ = start;
}

void Vga::set_registers(const ModeRegisters& mode)
{
    changed_ = true;
    misc_output_ = mode.misc_output;
    for (unsigned i = 0; i < mode.sequencer.size(); ++i)
        sequencer_[i] = mode.sequencer[i];
    for (unsigned i = 0; i < mode.graphics.size(); ++i)
        graphics_[i] = mode.graphics[i];
    for (unsigned i = 0; i < mode.crtc.size(); ++i)
        crtc_[i] = mode.crtc[i];
    plane_write_mask_ = sequencer_[SeqMapMask] & 0x0F;
    latched_start_ = start_address();
}

void Vga::load_mode_13h_registers()
{
    set_registers(Mode13h);
    map_window();
}

void Vga::load_mode_03h_registers()
{
    set_registers(Mode03h);
    map_window();
}

void Vga::clear_chained_memory()
{
    changed_ = true;
    // Mode 13h reaches every fourth byte of each plane: exactly the first 64 KB of the store.
    std::fill_n(vram_.begin(), VgaPlaneBytes, std::uint8_t{0});
}

void Vga::clear_text_memory()
{
    changed_ = true;
    for (std::size_t i = 0; i < text_.size(); i += 2) {
        text_[i] = ' ';
        text_[i + 1] = 0x07;  // light grey on black
    }
}

void Vga::write_other_sequencer_register(std::uint8_t value)
{
    const bool was_chained = chained();
    sequencer_.write(value);
    if (sequencer_.index() == SeqMemoryMode && chained() != was_chained)
        map_window();
}

void Vga::UnchainedWindow::write8(std::uint32_t linear, std::uint8_t value)
{
    const std::uint32_t offset = linear - VgaWindowFirst;
    const std::uint32_t base = vram_index(0, offset);
    const unsigned mask = vga_.plane_write_mask_;
    for (unsigned plane = 0; plane < 4; ++plane)
        if (mask & (1u << plane))
            vga_.vram_[base + plane] = value;
}

void Vga::UnchainedWindow::fill(std::uint32_t linear, std::uint8_t value, std::uint32_t count)
{
    const unsigned mask = vga_.plane_write_mask_;
    std::uint8_t* vram = vga_.vram_.data();
    std::uint32_t offset = linear - VgaWindowFirst;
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

std::uint8_t Vga::UnchainedWindow::peek8(std::uint32_t linear) const
{
    const unsigned plane = vga_.graphics_[GcReadMapSelect] & 3;
    return vga_.vram_[vram_index(plane, linear - VgaWindowFirst)];
}

}  // namespace pc
