#pragma once
// One counter of the programmable interval timer (8254): its control byte, its count, its gate
// and its output, all worked out from emulated time on the PIT's input clock (1,193,182 Hz).
//
// Modelled:
//   mode 0  interrupt on terminal count: OUT low from the control byte, high N clocks after
//           counting starts, and high from then on; a low gate holds the count
//   mode 1  retriggerable one-shot: a rising gate starts it; OUT low for N clocks; a new rising
//           gate while it runs starts the N clocks again, OUT staying low
//   mode 2  rate generator: OUT low for one clock in every N; a low gate holds OUT high
//   mode 3  square wave: OUT high for (N + 1) / 2 clocks and low for N / 2; a low gate holds
//           OUT high, and a rising one starts the wave again from its beginning
//   mode 4  software strobe: OUT low for one clock, N clocks after the count's write
//   mode 5  hardware strobe: as mode 4, started (and restarted) by a rising gate
//   modes 6 and 7 are modes 2 and 3 again.
// A count is 16 bits (0 counts 65,536) or four BCD digits (0 counts 10,000), written low byte,
// high byte or low then high, as the control byte said, with a write and a read flip-flop of its
// own. A control byte sets OUT to its mode's first state and stops the count until a new one is
// written; counting starts on the clock edge after the write (the edge that loads the count). A
// count written while mode 2 runs takes over at the end of the period under way, and while mode 3
// runs at the end of the half under way (a new wave begun in its low half), so a tune that only
// writes new counts never breaks a wave off. Reads give the count, or the
// count latched by the counter latch or read-back command, in the same byte order; a latched
// status byte (OUTPUT, NULL COUNT and the control byte's low six bits) is read before either.
// Mode 3 reads as the datasheet draws it: an even N shows N, N-2, ... 2 in each half; an odd N
// shows N, N-1, N-3, ... 2 in the high half and N, N-3, ... 2 in the low one.
//
// Where the model is simpler than the chip: counts of 1 in modes 2 and 3, which the datasheet
// forbids, hold OUT high.
//
// The clock: counters load on the next edge of one grid of clock edges that runs from power-on.
// A counter made with Loading::at_write instead takes its count at the very moment of the write,
// its edges counted from then; the timer interrupt's counter is made so, which puts every timer
// interrupt a whole number of periods after the moment the program set the rate.
//
// The rises of OUT that come of counting (not those a control byte or a falling gate force) are
// counted from power-on: they are the timer interrupts of counter 0 and the refresh requests of
// counter 1.

#include <cstdint>
#include <limits>
#include <optional>

#include "machine/clock.h"

namespace pc {

constexpr std::int64_t PitInputHz = 1'193'182;  // PIT input clock, PC technical reference

using PitClock = std::int64_t;  // a clock edge of the PIT's input, counted from power-on

// The clock edges at or before t, and the moment of clock edge c.
PitClock pit_clock_at(Nanoseconds t_ns);
Nanoseconds pit_clock_time(PitClock clock);

class PitCounter {
public:
    enum class Loading : std::uint8_t { next_edge, at_write };

    // A periodic output: the period and how many clocks of it OUT is high, from the moment the
    // state holds (until valid_until_ns, when a pending count takes over).
    struct Wave {
        std::uint32_t period_clocks = 0;
        std::uint32_t high_clocks = 0;
        Nanoseconds valid_until_ns = 0;
    };

    PitCounter() = default;
    explicit PitCounter(Loading loading) : loading_(loading) {}

    // The state the BIOS leaves: programmed with `control` and `count`, counting from clock 0
    // (or waiting for its gate).
    void power_on(std::uint8_t control, std::uint16_t count, bool gate, Nanoseconds now_ns);
    // A control byte for this counter (the counter-select bits already matched; RW not 00).
    void write_control(std::uint8_t control, Nanoseconds now_ns);
    // The counter latch command: the count at this moment is held for the next reads.
    void latch_count(Nanoseconds now_ns);
    // The read-back command's status latch.
    void latch_status(Nanoseconds now_ns);
    void write(std::uint8_t value, Nanoseconds now_ns);
    std::uint8_t read(Nanoseconds now_ns);
    void set_gate(bool high, Nanoseconds now_ns);

    bool gate() const { return gate_; }
    std::uint8_t mode() const { return mode_; }
    // The count as written, 0 meaning the longest.
    std::uint16_t count_register() const { return count_register_; }
    // The clocks of the count under way (65,536 or 10,000 for 0).
    std::uint32_t period() const { return period_; }
    // What a read of the count at t would give (no latch).
    std::uint16_t count_at(Nanoseconds t_ns) const { return count_at_clock(clock_at(t_ns)); }
    bool output_at(Nanoseconds t_ns) const { return output_at_clock(clock_at(t_ns)); }
    // The first moment after t at which OUT changes, if it will without another write or gate.
    std::optional<Nanoseconds> next_change_after(Nanoseconds t_ns) const;
    // OUT as a square or pulse wave at t, when it is one (modes 2 and 3 running).
    std::optional<Wave> wave_at(Nanoseconds t_ns) const;

    // The rises of OUT from counting since power-on, up to and including t. (Inline for a time
    // since the last rise and before the next, which is nearly every call.)
    std::uint64_t rises_until(Nanoseconds t_ns) const
    {
        if (t_ns >= rises_from_ns_ && t_ns < rises_until_ns_) [[likely]]
            return rises_;
        return count_rises(t_ns);
    }
    // The moment of the first such rise after t (the end of time if none will come).
    Nanoseconds next_rise_after(Nanoseconds t_ns) const
    {
        if (!(t_ns >= rises_from_ns_ && t_ns < rises_until_ns_)) [[unlikely]]
            count_rises(t_ns);
        return rises_until_ns_;
    }

private:
    enum class Access : std::uint8_t { latch = 0, low = 1, high = 2, low_then_high = 3 };  // the RW bits

    PitClock clock_at(Nanoseconds t_ns) const { return pit_clock_at(t_ns - origin_ns_); }
    Nanoseconds clock_time(PitClock c) const { return origin_ns_ + pit_clock_time(c); }
    void set_control_bits(std::uint8_t control);
    std::uint32_t period_of(std::uint16_t count) const;
    bool periodic() const { return mode_ == 2 || mode_ == 3; }
    // The clocks of a period that OUT is high in modes 2 and 3.
    std::uint32_t high_clocks_of(std::uint32_t period) const { return mode_ == 3 ? (period + 1) / 2 : period - 1; }
    // The count in force at clock c, a pending one included: its period and its first clock.
    struct Cycle {
        std::uint32_t period;
        PitClock start;
    };
    Cycle cycle_at(PitClock c) const;
    bool output_at_clock(PitClock c) const;
    std::optional<PitClock> next_change_in_cycle(PitClock c, std::uint32_t period, PitClock start) const;
    std::uint16_t count_at_clock(PitClock c) const;
    bool null_count_at(PitClock c) const;
    // The rises of the counting under way up to clock c, and the clock of the next one.
    std::int64_t rises_in_run(PitClock c) const;
    std::optional<PitClock> next_rise_clock(PitClock c) const;
    std::uint64_t count_rises(Nanoseconds t_ns) const;
    // A change of state at now keeps the count of rises up to now as it was: the rises of the
    // counting under way before the change, and after it.
    std::int64_t rises_now(Nanoseconds now_ns) const;
    void changed(Nanoseconds now_ns, std::int64_t rises_before_change);
    // The gate's edge, between clock edges c and c + 1.
    void trigger(bool high, PitClock c);
    // Applies a pending count whose moment has come.
    void settle(PitClock c);
    void load(std::uint16_t count, Nanoseconds now_ns);
    // The clock edge that loads a count written at now.
    PitClock load_edge(Nanoseconds now_ns);
    void start_counting(PitClock from);

    Loading loading_ = Loading::next_edge;
    Nanoseconds origin_ns_ = 0;  // the moment of this counter's clock edge 0
    std::uint8_t control_bits_ = 0x36;  // RW, mode and BCD bits as last written
    std::uint8_t mode_ = 3;
    bool bcd_ = false;
    Access access_ = Access::low_then_high;
    std::uint16_t count_register_ = 0;
    std::uint32_t period_ = 0x10000;
    bool counting_ = false;    // a count is loaded and runs (or waits for its gate)
    bool idle_output_ = true;  // OUT while not counting
    std::optional<std::uint16_t> stopped_count_;  // mode 0: the count a first byte stopped it at
    PitClock start_ = 0;       // the clock at which the count under way began
    PitClock pulse_from_ = 0;  // mode 1: the clock at which the low pulse under way began
    std::optional<std::uint32_t> next_period_;  // modes 2, 3: the count that takes over at switch_,
    PitClock switch_ = 0;                       // its wave counted as begun at next_start_
    PitClock next_start_ = 0;
    std::optional<PitClock> held_elapsed_;  // modes 0, 4: clocks counted when the gate went low
    bool gate_ = false;
    bool write_high_next_ = false;
    std::uint8_t low_written_ = 0;
    bool read_high_next_ = false;
    std::optional<std::uint16_t> latched_count_;
    std::optional<std::uint8_t> latched_status_;
    std::int64_t rises_before_ = 0;  // rises since power-on less those of the counting under way
    // The rises are asked for thousands of times between two of them: the span last worked out,
    // [from, until), and the rises in it. Empty after every change.
    mutable Nanoseconds rises_from_ns_ = std::numeric_limits<Nanoseconds>::max();
    mutable Nanoseconds rises_until_ns_ = std::numeric_limits<Nanoseconds>::min();
    mutable std::uint64_t rises_ = 0;
};

}  // namespace pc
