#include "bios/bios.h"

#include <cstdio>
#include <string>

#include "bios/bios_font.h"
#include "dos/console.h"
#include "vga/vga.h"

namespace pc {

std::uint8_t BiosDataPage::read8(std::uint32_t linear)
{
    if (in_tick_count(linear))
        return static_cast<std::uint8_t>(ticks_.poll_tick_count() >> (8 * (linear - BiosTickCountAddress)));
    return peek8(linear);
}

std::uint32_t BiosDataPage::read32(std::uint32_t linear)
{
    // One 32-bit read takes the whole count at one moment, as a single MOV would.
    if (linear == BiosTickCountAddress)
        return ticks_.poll_tick_count();
    return MemoryDevice::read32(linear);
}

void BiosDataPage::write8(std::uint32_t linear, std::uint8_t value)
{
    if (linear >= BiosTickCountAddress && linear <= BiosMidnightFlagAddress)
        return;
    ram_[linear & PageOffsetMask] = value;
}

std::uint8_t BiosDataPage::peek8(std::uint32_t linear) const
{
    if (in_tick_count(linear))
        return static_cast<std::uint8_t>(ticks_.tick_count() >> (8 * (linear - BiosTickCountAddress)));
    if (linear == BiosMidnightFlagAddress)
        return ticks_.midnight_passed() ? 1 : 0;
    return ram_[linear & PageOffsetMask];
}

Bios::Bios(Memory& memory, Vga& vga, Console& console, MachineLog& log)
    : memory_(memory), vga_(vga), console_(console), log_(log)
{
    rom_.fill(0xFF);
    const std::uint32_t font = BiosFontOffset;
    for (std::size_t i = 0; i < bios_font_8x8.size(); ++i)
        rom_[font + i] = bios_font_8x8[i];
    // Codes 128-255 taken as signed chars index the 1 KB below the table.
    for (unsigned code = 0; code < 128; ++code)
        for (unsigned row = 0; row < GlyphBytes; ++row)
            rom_[font - 128 * GlyphBytes + code * GlyphBytes + row] = bios_font_no_glyph[row];
}

void Bios::map_rom() { memory_.map_rom(BiosRomFirst, BiosRomLast, rom_.data()); }

void Bios::not_emulated(const std::string& what, const char* instead)
{
    log_.note(what + " is not emulated; " + instead);
}

void Bios::set_video_mode(std::uint8_t mode_and_flags)
{
    const std::uint8_t mode = mode_and_flags & 0x7F;
    const bool keep_memory = (mode_and_flags & 0x80) != 0;
    switch (mode) {
    case 0x13:
        vga_.load_mode_13h_registers();
        if (!keep_memory)
            vga_.clear_chained_memory();
        vga_.dac().reset();
        vga_.dac().load(vga_default_palette());
        break;
    case 0x0D:
    case 0x0E:
    case 0x10:
    case 0x12:
        // The 16-colour modes: four planes, the EGA's colours through the attribute palette.
        vga_.load_mode_registers(mode);
        if (!keep_memory)
            vga_.clear_planar_memory();
        vga_.dac().reset();
        vga_.dac().load(ega_text_palette());
        break;
    case 0x03:
        vga_.load_mode_03h_registers();
        if (!keep_memory)
            vga_.clear_text_memory();
        vga_.dac().reset();
        vga_.dac().load(ega_text_palette());
        console_.home_cursor();
        break;
    default: {
        char what[40];
        std::snprintf(what, sizeof what, "bios: video mode %02Xh", mode);
        not_emulated(what, "the call changes nothing");
        return;
    }
    }
    memory_.write8(BiosVideoModeAddress, mode);
}

}  // namespace pc
