#pragma once
// The VGA's frame timing, from its registers: the dot clock (misc output bits 2-3, halved by
// sequencer 01h bit 3), the character width (sequencer 01h bit 0), the CRTC's horizontal total
// and display end, vertical total, display end and retrace. They give the frame rate, when each
// vertical sync begins, and what input status 1 (3DAh) reads at any moment.
//
// Time is counted in ticks of 226.575 MHz, nine of which make a dot of the 25.175 MHz clock and
// eight a dot of the 28.322 MHz one (25.175 x 9 / 8): the 640-dot and 720-dot lines of the BIOS
// modes take the same 7,200 ticks, 31,468.75 lines a second, as on the card.
//
// The 400-line timing of modes 13h and 03h: 800 dots a line (640 shown), 449 lines a frame (400
// shown), vertical sync on lines 412 and 413: 70.086 frames a second. The 480-line timing: 525
// lines, 59.94 a second. A change of timing starts a new frame at once, as a monitor resyncs;
// one that changes nothing that counts (a mode set between 13h and 03h) keeps the frames going.

#include <cstdint>

#include "machine/clock.h"

namespace pc {

constexpr std::int64_t VgaTickHz = 226'575'000;
constexpr std::int64_t VgaDotClockHz = 25'175'000;
constexpr std::int64_t VgaDotsPerLine = 800;
constexpr std::int64_t VgaShownDotsPerLine = 640;
constexpr std::int64_t VgaLinesPerFrame = 449;
constexpr std::int64_t VgaShownLines = 400;
constexpr std::int64_t VgaVsyncFirstLine = 412;
constexpr std::int64_t VgaVsyncEndLine = 414;  // first line after sync
constexpr std::int64_t VgaDotsPerFrame = VgaDotsPerLine * VgaLinesPerFrame;
constexpr double VgaFrameHz = static_cast<double>(VgaDotClockHz) / VgaDotsPerFrame;  // 70.086
constexpr std::int64_t VgaTicksPerDot = VgaTickHz / VgaDotClockHz;                   // 9

// Input status register 1 (3DAh) bits that the model drives.
constexpr std::uint8_t StatusDisplayDisabled = 0x01;  // outside the shown area, horizontally or vertically
constexpr std::uint8_t StatusVerticalRetrace = 0x08;

// Ticks since time zero, rounded down; and the first moment of a tick. A tick is 40,000 / 9,063
// ns; from time zero on the product is split at whole multiples of that ratio, so 64 bits hold it
// at any time (a program polling the retrace asks this for every change of the status).
constexpr std::int64_t TicksPerNsNumerator = 9'063;       // VgaTickHz / 25,000
constexpr std::int64_t TicksPerNsDenominator = 40'000;    // 10^9 / 25,000
static_assert(VgaTickHz * TicksPerNsDenominator == 1'000'000'000 * TicksPerNsNumerator);
constexpr std::int64_t vga_tick_at(Nanoseconds t_ns)
{
    if (t_ns < 0)
        return static_cast<std::int64_t>(static_cast<__int128>(t_ns) * VgaTickHz / 1'000'000'000);
    return t_ns / TicksPerNsDenominator * TicksPerNsNumerator +
           t_ns % TicksPerNsDenominator * TicksPerNsNumerator / TicksPerNsDenominator;
}
constexpr Nanoseconds vga_time_of_tick(std::int64_t tick)
{
    if (tick < 0)
        return static_cast<Nanoseconds>((static_cast<__int128>(tick) * 1'000'000'000 + VgaTickHz - 1) / VgaTickHz);
    return tick / TicksPerNsNumerator * TicksPerNsDenominator +
           (tick % TicksPerNsNumerator * TicksPerNsDenominator + TicksPerNsNumerator - 1) / TicksPerNsNumerator;
}
constexpr Nanoseconds vga_time_of_dot(std::int64_t dot) { return vga_time_of_tick(dot * VgaTicksPerDot); }

// What the CRTC's registers make of a frame, in ticks and lines.
struct VgaTiming {
    std::int64_t line_ticks = VgaDotsPerLine * VgaTicksPerDot;
    std::int64_t shown_ticks = VgaShownDotsPerLine * VgaTicksPerDot;  // of each line
    std::int64_t lines = VgaLinesPerFrame;
    std::int64_t shown_lines = VgaShownLines;
    std::int64_t sync_first_line = VgaVsyncFirstLine;
    std::int64_t sync_end_line = VgaVsyncEndLine;

    std::int64_t frame_ticks() const { return line_ticks * lines; }
    double frame_hz() const { return static_cast<double>(VgaTickHz) / static_cast<double>(frame_ticks()); }
    double line_hz() const { return static_cast<double>(VgaTickHz) / static_cast<double>(line_ticks); }
    // 3DAh at a tick of a frame (0 <= tick < frame_ticks()), and at a tick of one of its lines.
    std::uint8_t status_in_frame(std::int64_t tick) const { return status_on_line(tick / line_ticks, tick % line_ticks); }
    std::uint8_t status_on_line(std::int64_t line, std::int64_t column) const
    {
        std::uint8_t status = 0;
        if (line >= shown_lines || column >= shown_ticks)
            status |= StatusDisplayDisabled;
        if (line >= sync_first_line && line < sync_end_line)
            status |= StatusVerticalRetrace;
        return status;
    }
    bool operator==(const VgaTiming&) const = default;
};

// The timing the registers give. Totals too small to make a frame, and a retrace that would
// never come (its start past the total, where the line counter never gets), are taken as the
// nearest timing that does: a program that waits for the retrace then still sees one.
VgaTiming vga_timing_from_registers(std::uint8_t misc_output, std::uint8_t clocking_mode, const std::uint8_t* crtc);

// The frames in time: the timing in force and the moment its first frame began.
class VgaTimeline {
public:
    const VgaTiming& timing() const { return timing_; }
    // From the moment now on, the frames follow this timing; frame `frames_synced` (the first
    // whose sync has not begun) starts now. The same timing changes nothing.
    void retime(const VgaTiming& timing, Nanoseconds now, std::int64_t frames_synced);

    std::uint8_t input_status_at(Nanoseconds t_ns) const;
    // The first moment after t at which the value of 3DAh changes, and the value it changes to.
    struct StatusChange {
        Nanoseconds time_ns;
        std::uint8_t status;
    };
    StatusChange status_change_after(Nanoseconds t_ns) const;
    Nanoseconds next_status_change(Nanoseconds t_ns) const { return status_change_after(t_ns).time_ns; }
    // Frames whose vertical sync has begun by time t.
    std::int64_t frames_synced_by(Nanoseconds t_ns) const;
    Nanoseconds sync_start_of_frame(std::int64_t frame) const { return vga_time_of_tick(sync_tick_of_frame(frame)); }
    // The tick at which frame `frame`'s sync begins: exact, for resampling frames by time.
    std::int64_t sync_tick_of_frame(std::int64_t frame) const;
    Nanoseconds frame_period_ns() const { return vga_time_of_tick(timing_.frame_ticks()); }

private:
    VgaTiming timing_;
    std::int64_t origin_tick_ = 0;  // where frame origin_frame_ began
    std::int64_t origin_frame_ = 0;
};

// The 400-line timing from time zero: the timing the machine starts with.
const VgaTimeline& vga_classic_timeline();
inline std::uint8_t vga_input_status_at(Nanoseconds t_ns) { return vga_classic_timeline().input_status_at(t_ns); }
inline Nanoseconds vga_next_status_change(Nanoseconds t_ns) { return vga_classic_timeline().next_status_change(t_ns); }
inline std::int64_t vga_frames_synced_by(Nanoseconds t_ns) { return vga_classic_timeline().frames_synced_by(t_ns); }
inline Nanoseconds vga_sync_start_of_frame(std::int64_t frame)
{
    return vga_classic_timeline().sync_start_of_frame(frame);
}

}  // namespace pc
