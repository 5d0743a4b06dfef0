#pragma once
// The VGA's colour look-up table (DAC): 256 registers of red, green and blue, 6 bits each.
//
// Ports: 3C6h pixel mask; 3C7h read index (a read gives the DAC state); 3C8h write index;
// 3C9h data. After an index write, three data accesses move red, green, blue; the index then
// steps to the next register. Writing either index restarts the red-green-blue count. Only the
// low 6 bits of a written value are kept.

#include <array>
#include <cstdint>

namespace pc {

constexpr std::uint16_t DacPixelMaskPort = 0x3C6;
constexpr std::uint16_t DacReadIndexPort = 0x3C7;
constexpr std::uint16_t DacWriteIndexPort = 0x3C8;
constexpr std::uint16_t DacDataPort = 0x3C9;

struct DacColor {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    constexpr bool operator==(const DacColor&) const = default;
};

using DacPalette = std::array<DacColor, 256>;

// The palette that a mode 13h set loads: 16 EGA colours, 16 greys, nine blocks of 24 hues, 8 black.
const DacPalette& vga_default_palette();
// The 64 colours of the EGA (bits rgbRGB), which a text mode set loads into registers 0-63.
const DacPalette& ega_text_palette();

// 6-bit DAC level to 8-bit intensity, full scale to full scale.
constexpr std::uint8_t dac_level_to_8bit(std::uint8_t level) { return static_cast<std::uint8_t>((level * 255 + 31) / 63); }
constexpr std::uint32_t dac_color_to_rgb32(const DacColor& c)
{
    return (std::uint32_t{dac_level_to_8bit(c.red)} << 16) | (std::uint32_t{dac_level_to_8bit(c.green)} << 8) |
           dac_level_to_8bit(c.blue);
}

class VgaDac {
public:
    void reset();
    void load(const DacPalette& palette);

    void write_pixel_mask(std::uint8_t value) { pixel_mask_ = value; }
    void write_read_index(std::uint8_t index);
    void write_write_index(std::uint8_t index);
    void write_data(std::uint8_t value);
    std::uint8_t read_data();
    std::uint8_t read_state() const { return reading_ ? 0x03 : 0x00; }
    std::uint8_t read_write_index() const { return write_index_; }
    std::uint8_t pixel_mask() const { return pixel_mask_; }

    // How often the write index was set again to the entry it was last set to, since the last
    // call: a program that does it many times between two syncs is changing a colour from one
    // scan line to the next (raster bars).
    unsigned take_index_repeats()
    {
        const unsigned repeats = index_repeats_;
        index_repeats_ = 0;
        return repeats;
    }

    const DacPalette& colors() const { return colors_; }
    // The registers as 0x00RRGGBB, kept in step with every write so that a scan-out to colours
    // converts nothing.
    const std::array<std::uint32_t, 256>& rgb32() const { return rgb32_; }

private:
    static std::uint8_t& component(DacColor& color, unsigned which);
    void update_rgb32(std::uint8_t index);

    DacPalette colors_{};
    std::array<std::uint32_t, 256> rgb32_{};
    std::uint8_t write_index_ = 0;
    std::uint8_t read_index_ = 0;
    unsigned component_ = 0;  // 0 red, 1 green, 2 blue
    bool reading_ = false;
    std::uint8_t pixel_mask_ = 0xFF;
    std::uint8_t last_set_index_ = 0;
    unsigned index_repeats_ = 0;
};

}  // namespace pc
