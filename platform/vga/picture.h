#pragma once
// One scanned-out picture of the emulated VGA: what the monitor shows, as data.
//
// Every field is valid whatever the mode: each pixel is the DAC register it shows (a 16-colour
// or text screen goes through the attribute controller's palette to get there), the palette is
// the DAC at scan-out, and a text screen keeps its character and attribute bytes as well. The
// serial is the VGA's frame serial: two pictures of one serial, from the same scan-out call,
// show the same, so a front end asks it, not the pixels, whether anything changed.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "vga/vga_dac.h"

namespace pc {

enum class PictureKind : std::uint8_t {
    mode_13h,   // 256 colours, chain-4: every fourth byte of each plane
    mode_z,     // 256 colours, unchained: the four planes side by side
    planar_16,  // 16 colours, one bit of each plane a pixel
    text,       // character cells drawn from the ROM font
    blank,      // the screen turned off: black
};

std::string_view picture_kind_name(PictureKind kind);

// The VGA's own frame rate of the 400-line timing, which a picture made by hand has too.
constexpr double VgaClassicFrameHz = 25'175'000.0 / (800 * 449);

struct Picture {
    PictureKind kind = PictureKind::blank;
    int width = 0;
    int height = 0;
    // Width to height of one pixel on a 4:3 monitor (5:6 for 320 x 200).
    int aspect_x = 1;
    int aspect_y = 1;
    double frame_hz = VgaClassicFrameHz;  // the frames a second of the timing it was shown at
    std::uint64_t serial = 0;
    std::vector<std::uint8_t> indexes;     // width x height DAC registers
    DacPalette palette{};                  // the DAC at scan-out
    std::uint8_t border = 0;               // the DAC register of the overscan around the picture
    // The overscan band that the pixels include at each side (with_border): 0 for the picture
    // alone, as the VGA scans it out.
    int band_width = 0;
    int band_height = 0;
    std::vector<std::uint8_t> text_cells;  // text: columns x rows character and attribute bytes

    // Whether files keep this picture as palette indexes: a text screen is kept as colours, as
    // its pictures always were.
    bool indexed() const { return kind != PictureKind::text; }
    // The picture as 0x00RRGGBB pixels.
    void to_rgb32(std::uint32_t* out) const;
    std::vector<std::uint32_t> to_rgb32() const;
    void to_rgb32(std::vector<std::uint32_t>& out) const;  // resized to the picture
};

// The overscan band a VGA monitor showed around a picture: about a character (8 of 640 dots) at
// each side and 8 of 480 lines above and below, in whole pixels of a picture (or screen area) of
// this size. The window draws it so, and a recording made with the border has it the same.
struct BorderBand {
    int width = 0;   // at the left and at the right
    int height = 0;  // at the top and at the bottom
    bool operator==(const BorderBand&) const = default;
};
constexpr BorderBand border_band_around(int width, int height) { return {(width + 40) / 80, (height + 30) / 60}; }

// The picture with its band of the border colour around it: larger by the band at each side,
// everything else as it is (kind, pixel aspect, rate, serial, palette; a text screen keeps its
// cells).
Picture with_border(const Picture& picture);

// What a frame hash names: the kind alone for the geometries the VGA's BIOS modes show at 70 Hz
// (13h at 320 x 200, Z at 320 x 400, text at 720 x 400), else the kind with its size and rate,
// such as "Z:320x240@59.94".
std::string picture_geometry_name(const Picture& picture);

}  // namespace pc
