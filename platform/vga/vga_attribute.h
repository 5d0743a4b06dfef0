#pragma once
// The VGA's attribute controller: between display memory and the DAC in every mode but the
// 256-colour ones, and the border and panning in all.
//
// Port 3C0h takes an index and then a value in turn, by a flip-flop that a read of input status
// 1 (3DAh) sets back to "index"; 3C0h reads the index, 3C1h the selected register. Bit 5 of the
// index (palette address source) clear hands the palette to the CPU and blanks the screen to the
// overscan colour, as programs do while they load it.
//   00h-0Fh  palette: a 4-bit pixel or text colour to a 6-bit colour
//   10h      mode control: bit 0 graphics, bit 2 line graphics (the 9th dot of C0h-DFh), bit 3
//            blink (attribute bit 7 blinks instead of brightening the background), bit 5 pel
//            panning only above the split line, bit 6 256-colour pixels, bit 7 palette bits
//            5-4 from 14h
//   11h      overscan (border) colour
//   12h      colour plane enable (bits 0-3)
//   13h      horizontal pel panning
//   14h      colour select: bits 7-6 (and 5-4, with 10h bit 7) of the DAC register

#include <algorithm>
#include <array>
#include <cstdint>

namespace pc {

constexpr std::uint16_t AttributePort = 0x3C0;
constexpr std::uint16_t AttributeReadPort = 0x3C1;
constexpr std::size_t AttributeRegisterCount = 0x15;

constexpr std::uint8_t AttrModeControl = 0x10;
constexpr std::uint8_t AttrOverscan = 0x11;
constexpr std::uint8_t AttrColorPlaneEnable = 0x12;
constexpr std::uint8_t AttrPelPanning = 0x13;
constexpr std::uint8_t AttrColorSelect = 0x14;

constexpr std::uint8_t AttrModeLineGraphics = 0x04;
constexpr std::uint8_t AttrModeBlink = 0x08;
constexpr std::uint8_t AttrModePanTopOnly = 0x20;
constexpr std::uint8_t AttrModePaletteBits54 = 0x80;
constexpr std::uint8_t AttrIndexPaletteSource = 0x20;

class AttributeController {
public:
    // The index is kept as written (its two top bits read back as 0) and a register past 14h
    // takes the value where nothing reads it: the usual write is a store and the flip-flop.
    void write(std::uint8_t value)
    {
        if (data_next_) {
            registers_[index_ & 0x1F] = value;
            data_next_ = false;
        } else {
            index_ = value;
            data_next_ = true;
        }
    }
    std::uint8_t read_index() const { return index_ & 0x3F; }
    std::uint8_t read_data() const { return (index_ & 0x1F) < AttributeRegisterCount ? registers_[index_ & 0x1F] : 0; }
    void reset_flip_flop() { data_next_ = false; }
    bool expects_data() const { return data_next_; }

    // A BIOS mode set: the registers, and the flip-flop at index with the screen shown.
    void load(const std::array<std::uint8_t, AttributeRegisterCount>& registers)
    {
        std::copy(registers.begin(), registers.end(), registers_.begin());
        index_ = AttrIndexPaletteSource;
        data_next_ = false;
    }
    void set_blink(bool blink)
    {
        registers_[AttrModeControl] = static_cast<std::uint8_t>(blink ? registers_[AttrModeControl] | AttrModeBlink
                                                                      : registers_[AttrModeControl] & ~AttrModeBlink);
    }

    std::uint8_t operator[](std::size_t index) const { return registers_[index]; }
    // The screen shows the picture (palette address source set), not the overscan colour alone.
    bool screen_shown() const { return (index_ & AttrIndexPaletteSource) != 0; }
    // The DAC register of a 4-bit colour: through the palette and the colour select.
    std::uint8_t dac_index(unsigned colour) const
    {
        const std::uint8_t select = registers_[AttrColorSelect];
        std::uint8_t value = registers_[colour & 0x0F] & 0x3F;
        if (registers_[AttrModeControl] & AttrModePaletteBits54)
            value = static_cast<std::uint8_t>((value & 0x0F) | (select & 0x03) << 4);
        return static_cast<std::uint8_t>(value | (select & 0x0C) << 4);
    }

private:
    std::array<std::uint8_t, 32> registers_{};  // 00h-14h, then what an index past them writes
    std::uint8_t index_ = AttrIndexPaletteSource;
    bool data_next_ = false;
};

}  // namespace pc
