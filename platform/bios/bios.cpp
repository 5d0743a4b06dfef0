#include "bios/bios.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "bios/bios_font.h"
#include "bios/bios_handlers.h"
#include "bios/bios_screen.h"
#include "dos/console.h"
#include "vga/vga.h"

namespace pc {

std::uint8_t BiosDataPage::read8(std::uint32_t linear)
{
    if (in_tick_count(linear)) {
        const unsigned byte = linear - BiosTickCountAddress;
        return static_cast<std::uint8_t>(ticks_.poll_tick_count(byte) >> (8 * byte));
    }
    return peek8(linear);
}

std::uint32_t BiosDataPage::read32(std::uint32_t linear)
{
    // One 32-bit read takes the whole count at one moment, as a single MOV would.
    if (linear == BiosTickCountAddress)
        return ticks_.poll_tick_count(0);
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
    // The taller fonts that INT 10h function 1130h hands out: the 8 x 8 glyphs with each row
    // doubled (8 x 16, as text mode shows them) and the same without its first and last row.
    for (unsigned code = 0; code < 256; ++code) {
        const std::uint8_t* glyph = code < 128 ? &bios_font_8x8[code * GlyphBytes] : bios_font_no_glyph.data();
        for (unsigned row = 0; row < 16; ++row) {
            rom_[BiosFont8x16Offset + code * 16 + row] = glyph[row / 2];
            if (row >= 1 && row <= 14)
                rom_[BiosFont8x14Offset + code * 14 + row - 1] = glyph[row / 2];
        }
    }
    const std::array<std::uint8_t, 16> functionality = video_static_functionality();
    std::copy(functionality.begin(), functionality.end(), rom_.begin() + BiosStaticFunctionalityOffset);
}

void Bios::map_rom() { memory_.map_rom(BiosRomFirst, BiosRomLast, rom_.data()); }

void Bios::not_emulated(const std::string& what, const char* instead)
{
    log_.note(what + " is not emulated; " + instead);
}

namespace {

constexpr std::uint16_t HandlerAddressFirst = 0xE000;  // F000:E000 on, 4 bytes apart
constexpr std::size_t HandlerAddresses = 0x400;

}  // namespace

FarAddress Bios::address_of(InterruptHandler handler)
{
    std::size_t index = 0;
    while (index < handler_addresses_.size() && handler_addresses_[index] != handler)
        ++index;
    if (index == handler_addresses_.size()) {
        if (index == HandlerAddresses)
            return {};
        handler_addresses_.push_back(handler);
    }
    return {BiosRomSegment, static_cast<std::uint16_t>(HandlerAddressFirst + 4 * index)};
}

InterruptHandler Bios::handler_at(std::uint16_t segment, std::uint16_t offset) const
{
    if (segment != BiosRomSegment || offset < HandlerAddressFirst || offset % 4 != 0)
        return nullptr;
    const std::size_t index = (offset - HandlerAddressFirst) / 4u;
    return index < handler_addresses_.size() ? handler_addresses_[index] : nullptr;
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
        break;
    default: {
        char what[40];
        std::snprintf(what, sizeof what, "bios: video mode %02Xh", mode);
        not_emulated(what, "the call changes nothing");
        return;
    }
    }
    console_.screen().reset_for_mode(mode);
}

void Bios::power_on()
{
    // What the BIOS's power-on test leaves in the data area: a maths coprocessor, a pointing
    // device, an 80-column colour display and no diskette drives; 640 KB below the adapter.
    const auto set_word = [this](std::uint32_t linear, std::uint16_t value) {
        memory_.write8(linear, static_cast<std::uint8_t>(value));
        memory_.write8(linear + 1, static_cast<std::uint8_t>(value >> 8));
    };
    set_word(BiosEquipmentAddress, BiosEquipmentList);
    set_word(BiosMemorySizeAddress, BiosMemoryKb);
    memory_.write8(BiosKeyboardFlags3Address, KeyboardEnhanced);
    set_video_mode(0x03);  // the machine starts as DOS leaves it: 80 x 25 text
}

}  // namespace pc
