#pragma once
// Frame rates of recordings, as exact fractions, and the resampling of the VGA's frames to them.
//
// The VGA shows 25,175,000 / 359,200 = 70.086 frames a second in the BIOS modes, and other rates
// as its registers say. A recording is resampled by time: output frame k shows the latest
// emulated frame whose vertical sync began at or before k / rate seconds after the first one, so
// a slower rate repeats no frame and drops evenly, a faster one repeats evenly, and a program
// that changes the VGA's rate keeps its frames due when they were shown.

#include <cstdint>
#include <string_view>

#include "vga/vga_timing.h"

namespace host {

struct FrameRate {
    std::int64_t numerator = pc::VgaDotClockHz;
    std::int64_t denominator = pc::VgaDotsPerFrame;

    FrameRate reduced() const;
    double hz() const { return static_cast<double>(numerator) / static_cast<double>(denominator); }
    bool operator==(const FrameRate&) const = default;
};

constexpr FrameRate VgaFrameRate{};

// "30", "29.97" or "30000/1001", from 0.01 to 1000 frames a second; throws HostError naming --fps.
FrameRate parse_frame_rate(std::string_view text);

// The first output frame that shows emulated frame `frame` (counted from the first recorded one);
// output frames first_output_frame(f) to first_output_frame(f + 1) - 1 show frame f.
std::int64_t first_output_frame(std::int64_t frame, FrameRate rate);
// The same for any moment: the first output frame at or after `ticks` of the VGA's timing
// (vga_timing.h, VgaTickHz) from the first recorded frame.
std::int64_t first_output_frame_at_tick(std::int64_t ticks, FrameRate rate);

}  // namespace host
