#include "vga/vga_dac.h"

namespace pc {

namespace {

constexpr std::uint8_t DacLevelMask = 0x3F;

DacPalette build_default_palette()
{
    DacPalette p{};
    // 0-15: the EGA colours as the VGA BIOS loads them.
    constexpr std::uint8_t ega[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                         {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                         {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                         {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
    for (unsigned i = 0; i < 16; ++i)
        p[i] = {ega[i][0], ega[i][1], ega[i][2]};
    // 16-31: a grey ramp.
    constexpr std::uint8_t greys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
    for (unsigned i = 0; i < 16; ++i)
        p[16 + i] = {greys[i], greys[i], greys[i]};
    // 32-247: nine blocks of 24 hues (three intensities, three saturations each). Walking the
    // hue circle from blue: red rises, blue falls, green rises, red falls, blue rises, green falls.
    constexpr std::uint8_t levels[9][5] = {{0, 16, 31, 47, 63},  {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
                                           {0, 7, 14, 21, 28},   {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
                                           {0, 4, 8, 12, 16},    {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
    for (unsigned block = 0; block < 9; ++block) {
        const std::uint8_t* l = levels[block];
        for (unsigned k = 0; k < 24; ++k) {
            std::uint8_t r = l[0], g = l[0], b = l[0];
            if (k <= 4) {
                r = l[k], b = l[4];
            } else if (k <= 8) {
                r = l[4], b = l[8 - k];
            } else if (k <= 12) {
                r = l[4], g = l[k - 8];
            } else if (k <= 16) {
                r = l[16 - k], g = l[4];
            } else if (k <= 20) {
                g = l[4], b = l[k - 16];
            } else {
                g = l[24 - k], b = l[4];
            }
            p[32 + block * 24 + k] = {r, g, b};
        }
    }
    // 248-255 stay black.
    return p;
}

DacPalette build_ega_text_palette()
{
    DacPalette p{};
    for (unsigned i = 0; i < 64; ++i) {
        auto level = [i](unsigned high_bit, unsigned low_bit) {
            return static_cast<std::uint8_t>(((i >> high_bit) & 1) * 42 + ((i >> low_bit) & 1) * 21);
        };
        p[i] = {level(2, 5), level(1, 4), level(0, 3)};
    }
    return p;
}

}  // namespace

const DacPalette& vga_default_palette()
{
    static const DacPalette palette = build_default_palette();
    return palette;
}

const DacPalette& ega_text_palette()
{
    static const DacPalette palette = build_ega_text_palette();
    return palette;
}

void VgaDac::reset()
{
    colors_ = {};
    rgb32_ = {};
    write_index_ = read_index_ = 0;
    component_ = 0;
    reading_ = false;
    pixel_mask_ = 0xFF;
    last_set_index_ = 0;
    index_repeats_ = 0;
}

void VgaDac::load(const DacPalette& palette)
{
    colors_ = palette;
    for (unsigned i = 0; i < 256; ++i)
        update_rgb32(static_cast<std::uint8_t>(i));
}

void VgaDac::update_rgb32(std::uint8_t index) { rgb32_[index] = dac_color_to_rgb32(colors_[index]); }

std::uint8_t& VgaDac::component(DacColor& color, unsigned which)
{
    return which == 0 ? color.red : which == 1 ? color.green : color.blue;
}

void VgaDac::write_read_index(std::uint8_t index)
{
    read_index_ = index;
    component_ = 0;
    reading_ = true;
}

void VgaDac::write_write_index(std::uint8_t index)
{
    if (index == last_set_index_)
        ++index_repeats_;
    last_set_index_ = index;
    write_index_ = index;
    component_ = 0;
    reading_ = false;
}

void VgaDac::write_data(std::uint8_t value)
{
    component(colors_[write_index_], component_) = value & DacLevelMask;
    update_rgb32(write_index_);
    if (++component_ == 3) {
        component_ = 0;
        ++write_index_;
    }
}

std::uint8_t VgaDac::read_data()
{
    const std::uint8_t value = component(colors_[read_index_], component_);
    if (++component_ == 3) {
        component_ = 0;
        ++read_index_;
    }
    return value;
}

}  // namespace pc
