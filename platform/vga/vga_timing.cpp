#include "vga/vga_timing.h"

namespace pc {

namespace {

std::uint8_t status_of_dot(std::int64_t dot)
{
    const std::int64_t in_frame = dot % VgaDotsPerFrame;
    const std::int64_t line = in_frame / VgaDotsPerLine;
    const std::int64_t column = in_frame % VgaDotsPerLine;
    std::uint8_t status = 0;
    if (line >= VgaShownLines || column >= VgaShownDotsPerLine)
        status |= StatusDisplayDisabled;
    if (line >= VgaVsyncFirstLine && line < VgaVsyncEndLine)
        status |= StatusVerticalRetrace;
    return status;
}

}  // namespace

std::uint8_t vga_input_status_at(Nanoseconds t_ns) { return status_of_dot(vga_dot_at(t_ns)); }

Nanoseconds vga_next_status_change(Nanoseconds t_ns)
{
    std::int64_t dot = vga_dot_at(t_ns);
    const std::uint8_t now = status_of_dot(dot);
    // The status only changes at the end of the shown part of a line or at a line start.
    for (;;) {
        const std::int64_t column = dot % VgaDotsPerLine;
        dot += column < VgaShownDotsPerLine ? VgaShownDotsPerLine - column : VgaDotsPerLine - column;
        if (status_of_dot(dot) != now)
            return vga_time_of_dot(dot);
    }
}

std::int64_t vga_frames_synced_by(Nanoseconds t_ns)
{
    const std::int64_t first_sync_dot = VgaVsyncFirstLine * VgaDotsPerLine;
    const std::int64_t dot = vga_dot_at(t_ns);
    if (dot < first_sync_dot)
        return 0;
    return (dot - first_sync_dot) / VgaDotsPerFrame + 1;
}

Nanoseconds vga_sync_start_of_frame(std::int64_t frame)
{
    return vga_time_of_dot(frame * VgaDotsPerFrame + VgaVsyncFirstLine * VgaDotsPerLine);
}

}  // namespace pc
