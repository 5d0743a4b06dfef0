#pragma once
// The VGA's 400-line timing (modes 13h and 03h, and mode Z): a 25.175 MHz dot clock, 800 dots
// a line (640 shown), 449 lines a frame (400 shown): 31,468.75 lines and 70.086 frames a second.
// Vertical sync takes lines 412 and 413. Frame n starts at dot n x 359,200 of time zero.

#include <cstdint>

#include "machine/clock.h"

namespace pc {

constexpr std::int64_t VgaDotClockHz = 25'175'000;
constexpr std::int64_t VgaDotsPerLine = 800;
constexpr std::int64_t VgaShownDotsPerLine = 640;
constexpr std::int64_t VgaLinesPerFrame = 449;
constexpr std::int64_t VgaShownLines = 400;
constexpr std::int64_t VgaVsyncFirstLine = 412;
constexpr std::int64_t VgaVsyncEndLine = 414;  // first line after sync
constexpr std::int64_t VgaDotsPerFrame = VgaDotsPerLine * VgaLinesPerFrame;
constexpr double VgaFrameHz = static_cast<double>(VgaDotClockHz) / VgaDotsPerFrame;  // 70.086

// Input status register 1 (3DAh) bits that the model drives.
constexpr std::uint8_t StatusDisplayDisabled = 0x01;  // outside the shown area, horizontally or vertically
constexpr std::uint8_t StatusVerticalRetrace = 0x08;

// Dots since time zero, rounded down; and the first moment of a dot.
constexpr std::int64_t vga_dot_at(Nanoseconds t_ns)
{
    return static_cast<std::int64_t>(static_cast<__int128>(t_ns) * VgaDotClockHz / 1'000'000'000);
}
constexpr Nanoseconds vga_time_of_dot(std::int64_t dot)
{
    return static_cast<Nanoseconds>((static_cast<__int128>(dot) * 1'000'000'000 + VgaDotClockHz - 1) / VgaDotClockHz);
}

std::uint8_t vga_input_status_at(Nanoseconds t_ns);
// The first moment after t at which the value of 3DAh changes.
Nanoseconds vga_next_status_change(Nanoseconds t_ns);
// Frames whose vertical sync has begun by time t (the sync of frame 0 begins at line 412).
std::int64_t vga_frames_synced_by(Nanoseconds t_ns);
Nanoseconds vga_sync_start_of_frame(std::int64_t frame);

}  // namespace pc
