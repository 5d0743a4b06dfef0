#pragma once
// Counter 0 of the programmable interval timer (8253/8254), the source of the timer interrupt.
//
// Modelled: the control byte at 43h and the reload value written low byte then high byte to
// 40h; counter 0 counting down its 1,193,182 Hz input and raising an interrupt each time it runs
// out. A new reload value takes effect at the moment it is written. Counter 2 is the speaker's
// (speaker.h, pit_counter.h). Reads of 40h give counter 0's count, or the count the latch
// command (control byte 00h) held, in the byte order of the control byte: in mode 2 it runs down
// from the reload value once a period, in mode 3 (the BIOS's) down by two in each half period.
// Not modelled: counter 1 (it only refreshes memory; writes to 41h are dropped), counter 0's
// modes other than the periodic ones, BCD counting and the read-back command on counter 0.

#include <cstdint>
#include <optional>

#include "machine/clock.h"

namespace pc {

constexpr std::int64_t PitInputHz = 1'193'182;  // PIT input clock, PC technical reference
constexpr std::uint32_t PitMaxReload = 65'536;  // a reload value of 0 counts 65,536

constexpr std::uint16_t PitCounter0Port = 0x40;
constexpr std::uint16_t PitControlPort = 0x43;

class Pit {
public:
    void reset(Nanoseconds now_ns);
    void write_control(std::uint8_t value, Nanoseconds now_ns);
    void write_counter0(std::uint8_t value, Nanoseconds now_ns);
    std::uint8_t read_counter0(Nanoseconds now_ns);
    // The count counter 0 shows at t (65,536 as 0).
    std::uint16_t count_at(Nanoseconds t_ns) const;

    std::uint32_t reload() const { return reload_; }
    // Timer interrupts raised since power-on, up to and including time t. (Inline for a time in
    // the period last worked out, which is nearly every call.)
    std::uint64_t interrupts_at(Nanoseconds t_ns) const
    {
        if (t_ns <= anchor_ns_)
            return anchor_interrupts_;
        if (t_ns >= counted_from_ns_ && t_ns < counted_until_ns_) [[likely]]
            return counted_;
        return count_interrupts(t_ns);
    }
    // The first moment after t at which another interrupt is raised.
    Nanoseconds next_interrupt_after(Nanoseconds t_ns) const
    {
        if (t_ns > anchor_ns_) [[likely]] {
            interrupts_at(t_ns);  // which leaves the end of t's period counted
            return counted_until_ns_;
        }
        return next_interrupt_from_anchor(t_ns);
    }

private:
    enum class Access : std::uint8_t { low = 1, high = 2, low_then_high = 3 };  // the RW bits

    void load(std::uint32_t reload, Nanoseconds now_ns);
    std::uint64_t count_interrupts(Nanoseconds t_ns) const;  // t after the anchor
    Nanoseconds next_interrupt_from_anchor(Nanoseconds t_ns) const;  // t at the anchor or before

    std::uint32_t reload_ = PitMaxReload;
    Nanoseconds anchor_ns_ = 0;          // when the present reload value took effect
    std::uint64_t anchor_interrupts_ = 0;  // interrupts raised before that moment
    Access access_ = Access::low_then_high;
    bool expect_high_byte_ = false;
    std::uint8_t low_byte_ = 0;
    std::uint8_t mode_ = 3;
    bool read_high_byte_ = false;  // the next read of a low-then-high pair is the high byte
    std::optional<std::uint16_t> latched_;
    // The count is polled thousands of times within one period: the period last worked out,
    // [from, until), and its count. Invalid while until <= from.
    mutable Nanoseconds counted_from_ns_ = 0;
    mutable Nanoseconds counted_until_ns_ = 0;
    mutable std::uint64_t counted_ = 0;
};

}  // namespace pc
