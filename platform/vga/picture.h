#pragma once
// One scanned-out picture of the emulated VGA: what the monitor shows, as data.
//
// A 256-colour picture keeps palette indexes and the DAC's 6-bit palette, so front ends can
// write indexed files and tests can read indexes. A text screen keeps its character and attribute
// bytes as well as the rendered RGB picture.

#include <cstdint>
#include <string_view>
#include <vector>

#include "vga/vga_dac.h"

namespace pc {

enum class PictureKind : std::uint8_t {
    mode_13h,     // 320 x 200, 256 colours, each row shown on two scan lines
    mode_z,       // 320 x 400, 256 colours, unchained
    text_80x25,   // 720 x 400 RGB from 80 x 25 cells of 9 x 16
    unsupported,  // a register state the model does not scan out: shown black
};

std::string_view picture_kind_name(PictureKind kind);

struct Picture {
    PictureKind kind = PictureKind::unsupported;
    int width = 0;
    int height = 0;
    // Width to height of one pixel on a 4:3 monitor (5:6 for 320 x 200).
    int aspect_x = 1;
    int aspect_y = 1;
    // 256-colour kinds: width x height palette indexes (empty after Vga::scan_out_rgb32).
    std::vector<std::uint8_t> indexes;
    DacPalette palette{};  // 256-colour kinds: the DAC at scan-out
    // Text and unsupported kinds, and every kind after Vga::scan_out_rgb32: 0x00RRGGBB.
    std::vector<std::uint32_t> rgb;
    std::vector<std::uint8_t> text_cells;  // text: 80 x 25 character and attribute bytes

    bool indexed() const { return kind == PictureKind::mode_13h || kind == PictureKind::mode_z; }
    // The picture as 0x00RRGGBB pixels, whatever its kind.
    void to_rgb32(std::uint32_t* out) const;
    std::vector<std::uint32_t> to_rgb32() const;
};

// The same pixels in the same colours: what the monitor would show is the same.
bool same_picture(const Picture& a, const Picture& b);

}  // namespace pc
