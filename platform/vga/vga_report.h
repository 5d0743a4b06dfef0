#pragma once
// What a programmer debugging a VGA program wants to read beside the picture: the mode and
// geometry, the timing, the start address, split line and panning, as the registers hold them,
// with the emulated time and frame. Front ends draw it; it reads state only.

#include <array>
#include <cstdint>

#include "machine/clock.h"
#include "vga/vga.h"

namespace pc {

struct VgaReport {
    const char* mode = "";  // what kind of screen the registers make
    int width = 0;
    int height = 0;
    double frame_hz = 0;
    std::int64_t lines_per_frame = 0;
    double line_khz = 0;
    std::uint16_t start_address = 0;
    int split_line = -1;  // the scan line after which address 0 is shown; -1 when below the screen
    int pel_panning = 0;  // pixels
    bool panning_above_split_only = false;
    int preset_row_scan = 0;
    std::uint8_t border = 0;
    std::uint8_t pixel_mask = 0xFF;
    std::int64_t frame = 0;
    Nanoseconds time_ns = 0;
};

VgaReport vga_report(const Vga& vga, const Picture& picture, std::int64_t frame, Nanoseconds time_ns);
// The report as short lines of at most 32 characters, for a panel of the ROM font.
constexpr std::size_t VgaReportLines = 8;
using VgaReportText = std::array<std::array<char, 40>, VgaReportLines>;
VgaReportText vga_report_lines(const VgaReport& report);

}  // namespace pc
