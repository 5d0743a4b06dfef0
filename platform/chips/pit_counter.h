#pragma once
// One counter of the programmable interval timer (8254) with its gate, as counter 2 is wired on
// the PC: its gate is port 61h bit 0 and its output drives the speaker and port 61h bit 5.
//
// Modelled, on the PIT's input clock (1,193,182 Hz, one grid of clock edges from power-on):
//   mode 0  interrupt on terminal count: OUT low from the count's write, high N clocks after
//           counting starts, and high from then on; a low gate holds the count
//   mode 1  retriggerable one-shot: a rising gate starts it; OUT low for N clocks
//   mode 2  rate generator: OUT low for one clock in every N; a low gate holds OUT high
//   mode 3  square wave: OUT high for (N + 1) / 2 clocks and low for N / 2; a low gate holds
//           OUT high, and a rising one starts the wave again from its beginning
//   mode 4  software strobe: OUT low for one clock, N clocks after the count's write
//   mode 5  hardware strobe: as mode 4, started by a rising gate
// A count is 16 bits (0 counts 65,536) or four BCD digits (0 counts 10,000), written low byte,
// high byte or low then high, as the control byte said. A control byte sets OUT to its mode's
// first state and stops the count until a new one is written; counting starts on the clock edge
// after the write (the edge that loads the count). In modes 2 and 3 a count written while the
// counter runs takes over at the end of the period under way, so a tune that only writes new
// counts never breaks a wave off. Reads give the count (or the latched count) in the same byte
// order; the read-back command's status byte is kept too.
//
// Where the model is simpler than the chip: in mode 3 the chip takes a new count at the end of
// the half period under way and this model at the end of the whole period; counts of 1 in modes
// 2 and 3, which the datasheet forbids, hold OUT high.

#include <cstdint>
#include <optional>

#include "machine/clock.h"

namespace pc {

using PitClock = std::int64_t;  // a clock edge of the PIT's input, counted from power-on

// The clock edges at or before t, and the moment of clock edge c.
PitClock pit_clock_at(Nanoseconds t_ns);
Nanoseconds pit_clock_time(PitClock clock);

class PitCounter {
public:
    // A periodic output: the period and how many clocks of it OUT is high, from the moment the
    // state holds (until valid_until_ns, when a pending count takes over).
    struct Wave {
        std::uint32_t period_clocks = 0;
        std::uint32_t high_clocks = 0;
        Nanoseconds valid_until_ns = 0;
    };

    // The state the BIOS leaves counter 2 in: mode 3, ready for its beep (count 0533h, 896 Hz),
    // gate low.
    void reset();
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
    bool output_at(Nanoseconds t_ns) const;
    // The first moment after t at which OUT changes, if it will without another write or gate.
    std::optional<Nanoseconds> next_change_after(Nanoseconds t_ns) const;
    // OUT as a square or pulse wave at t, when it is one (modes 2 and 3 running).
    std::optional<Wave> wave_at(Nanoseconds t_ns) const;

private:
    enum class Access : std::uint8_t { latch = 0, low = 1, high = 2, low_then_high = 3 };  // the RW bits

    std::uint32_t period_of(std::uint16_t count) const;
    bool periodic() const { return mode_ == 2 || mode_ == 3; }
    // The count (period, start) in force at clock c, a pending one included.
    void cycle_at(PitClock c, std::uint32_t& period, PitClock& start) const;
    bool output_at_clock(PitClock c) const;
    std::optional<PitClock> next_change_in_cycle(PitClock c, std::uint32_t period, PitClock start) const;
    std::uint16_t count_at(PitClock c) const;
    // Applies a pending count whose moment has come.
    void settle(PitClock c);
    void load(std::uint16_t count, Nanoseconds now_ns);
    void start_counting(PitClock from);

    std::uint8_t mode_ = 3;
    bool bcd_ = false;
    Access access_ = Access::low_then_high;
    std::uint16_t count_register_ = 0;
    std::uint32_t period_ = 0x10000;
    bool counting_ = false;   // a count is loaded and runs (or waits for its gate)
    bool idle_output_ = true; // OUT while not counting
    PitClock start_ = 0;      // the clock at which the count under way began
    std::optional<std::uint32_t> next_period_;  // modes 2, 3: the count that takes over at switch_
    PitClock switch_ = 0;
    std::optional<PitClock> held_elapsed_;  // modes 0, 4: clocks counted when the gate went low
    bool gate_ = false;
    bool write_high_next_ = false;
    std::uint8_t low_written_ = 0;
    bool read_high_next_ = false;
    std::optional<std::uint16_t> latched_count_;
    std::optional<std::uint8_t> latched_status_;
};

}  // namespace pc
