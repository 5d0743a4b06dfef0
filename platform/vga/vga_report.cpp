#include "vga/vga_report.h"

#include <cstdio>

namespace pc {

VgaReport vga_report(const Vga& vga, const Picture& picture, std::int64_t frame, Nanoseconds time_ns)
{
    VgaReport report;
    switch (picture.kind) {
    case PictureKind::mode_13h:
        report.mode = "256 colours, chain-4";
        break;
    case PictureKind::mode_z:
        report.mode = "256 colours, unchained";
        break;
    case PictureKind::planar_16:
        report.mode = "16 colours, planar";
        break;
    case PictureKind::text:
        report.mode = "text";
        break;
    case PictureKind::blank:
        report.mode = "screen off";
        break;
    }
    report.width = picture.width;
    report.height = picture.height;
    const VgaTiming& timing = vga.timeline().timing();
    report.frame_hz = timing.frame_hz();
    report.lines_per_frame = timing.lines;
    report.line_khz = timing.line_hz() / 1000;
    report.start_address = vga.latched_start_address();
    const int split = vga.line_compare();
    report.split_line = split < timing.shown_lines - 1 ? split : -1;
    const unsigned panning = vga.attribute()[AttrPelPanning];
    report.pel_panning = static_cast<int>(vga.shows_256_colors() ? (panning & 7) >> 1 : panning & 7);
    report.panning_above_split_only = (vga.attribute()[AttrModeControl] & AttrModePanTopOnly) != 0;
    report.preset_row_scan = vga.crtc()[CrtcPresetRowScan] & 0x1F;
    report.border = picture.border;
    report.pixel_mask = vga.dac().pixel_mask();
    report.frame = frame;
    report.time_ns = time_ns;
    return report;
}

VgaReportText vga_report_lines(const VgaReport& r)
{
    VgaReportText lines{};
    const auto line = [&lines](std::size_t n) { return lines[n].data(); };
    constexpr std::size_t size = 40;
    std::snprintf(line(0), size, "frame %lld  %.3f s", static_cast<long long>(r.frame), seconds_from_ns(r.time_ns));
    std::snprintf(line(1), size, "%s", r.mode);
    std::snprintf(line(2), size, "%d x %d at %.2f Hz", r.width, r.height, r.frame_hz);
    std::snprintf(line(3), size, "%lld lines, %.2f kHz", static_cast<long long>(r.lines_per_frame), r.line_khz);
    std::snprintf(line(4), size, "start %04Xh", r.start_address);
    if (r.split_line >= 0)
        std::snprintf(line(5), size, "split after line %d", r.split_line);
    else
        std::snprintf(line(5), size, "no split");
    std::snprintf(line(6), size, "pan %d px%s, preset %d", r.pel_panning, r.panning_above_split_only ? " (top)" : "",
                  r.preset_row_scan);
    std::snprintf(line(7), size, "border %d, pixel mask %02Xh", r.border, r.pixel_mask);
    return lines;
}

}  // namespace pc
