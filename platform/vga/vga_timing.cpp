#include "vga/vga_timing.h"

#include <algorithm>

namespace pc {

namespace {

constexpr std::uint8_t MiscClockSelectShift = 2;
constexpr std::uint8_t SeqClockingEightDots = 0x01;
constexpr std::uint8_t SeqClockingHalfDotClock = 0x08;

// The CRTC's 10-bit vertical values: bits 8 and 9 sit in the overflow register (07h).
int vertical(const std::uint8_t* crtc, int index, int bit8, int bit9)
{
    const std::uint8_t overflow = crtc[0x07];
    return crtc[index] | ((overflow >> bit8) & 1) << 8 | ((overflow >> bit9) & 1) << 9;
}

}  // namespace

VgaTiming vga_timing_from_registers(std::uint8_t misc_output, std::uint8_t clocking_mode, const std::uint8_t* crtc)
{
    VgaTiming timing;
    // Clock 1 is the 28.322 MHz crystal; 2 and 3 (a card's own) are taken as the 25.175 MHz one.
    const bool clock_28mhz = ((misc_output >> MiscClockSelectShift) & 3) == 1;
    std::int64_t ticks_per_dot = clock_28mhz ? 8 : 9;
    if (clocking_mode & SeqClockingHalfDotClock)
        ticks_per_dot *= 2;
    const std::int64_t character_ticks = ((clocking_mode & SeqClockingEightDots) ? 8 : 9) * ticks_per_dot;
    const std::int64_t characters = crtc[0x00] + 5;
    timing.line_ticks = characters * character_ticks;
    timing.shown_ticks = std::min<std::int64_t>(crtc[0x01] + 1, characters) * character_ticks;

    timing.lines = vertical(crtc, 0x06, 0, 5) + 2;
    timing.shown_lines = std::min<std::int64_t>(vertical(crtc, 0x12, 1, 6) + 1, timing.lines);
    const int sync_first = vertical(crtc, 0x10, 2, 7);
    // The retrace ends at the first line whose low four bits equal 11h's.
    int sync_lines = ((crtc[0x11] & 0x0F) - sync_first) & 0x0F;
    if (sync_lines == 0)
        sync_lines = 16;
    timing.sync_first_line = std::min<std::int64_t>(sync_first, timing.lines - 1);
    timing.sync_end_line = std::min<std::int64_t>(timing.sync_first_line + sync_lines, timing.lines);
    return timing;
}

void VgaTimeline::retime(const VgaTiming& timing, Nanoseconds now, std::int64_t frames_synced)
{
    if (timing == timing_)
        return;
    timing_ = timing;
    origin_tick_ = vga_tick_at(now);
    origin_frame_ = frames_synced;
}

std::uint8_t VgaTimeline::input_status_at(Nanoseconds t_ns) const
{
    const std::int64_t since = std::max<std::int64_t>(vga_tick_at(t_ns) - origin_tick_, 0);
    return timing_.status_in_frame(since % timing_.frame_ticks());
}

VgaTimeline::StatusChange VgaTimeline::status_change_after(Nanoseconds t_ns) const
{
    std::int64_t since = std::max<std::int64_t>(vga_tick_at(t_ns) - origin_tick_, 0);
    const std::int64_t in_frame = since % timing_.frame_ticks();
    std::int64_t line = in_frame / timing_.line_ticks;
    std::int64_t column = in_frame - line * timing_.line_ticks;
    const std::uint8_t now = timing_.status_on_line(line, column);
    std::uint8_t status = now;
    // The status only changes at the end of the shown part of a line or at a line start, and
    // every frame has its retrace: a frame's worth of steps finds the change.
    for (std::int64_t step = 0; step <= 2 * timing_.lines + 2; ++step) {
        const std::int64_t to = column < timing_.shown_ticks ? timing_.shown_ticks : timing_.line_ticks;
        since += to - column;
        column = to;
        if (column == timing_.line_ticks) {
            column = 0;
            if (++line == timing_.lines)
                line = 0;
        }
        status = timing_.status_on_line(line, column);
        if (status != now)
            break;
    }
    return {vga_time_of_tick(origin_tick_ + since), status};
}

std::int64_t VgaTimeline::frames_synced_by(Nanoseconds t_ns) const
{
    const std::int64_t first_sync = timing_.sync_first_line * timing_.line_ticks;
    const std::int64_t since = vga_tick_at(t_ns) - origin_tick_;
    if (since < first_sync)
        return origin_frame_;
    return origin_frame_ + (since - first_sync) / timing_.frame_ticks() + 1;
}

std::int64_t VgaTimeline::sync_tick_of_frame(std::int64_t frame) const
{
    return origin_tick_ + (frame - origin_frame_) * timing_.frame_ticks() +
           timing_.sync_first_line * timing_.line_ticks;
}

const VgaTimeline& vga_classic_timeline()
{
    static const VgaTimeline timeline;
    return timeline;
}

}  // namespace pc
