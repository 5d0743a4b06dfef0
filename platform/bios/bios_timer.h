#pragma once
// The BIOS's count of timer ticks: the tick count at 0040:006C and the midnight flag, kept as the
// runs of the BIOS's timer handler (INT 08h) from the count for the time of day at power-on.
//
// While the BIOS's own timer handler and user tick are in place, every timer interrupt would run
// that handler and nothing else: the runs are worked out from the PIT when read, and no timer
// interrupt needs to run. Once a program hooks INT 08h or 1Ch, every interrupt runs at its
// moment and the runs are counted one by one, as on the PC (a handler that does not chain to the
// BIOS's stops the count). The switch between the two keeps the count where it was.

#include <cstdint>
#include <limits>

#include "bios/bios.h"
#include "chips/pit.h"
#include "machine/clock.h"

namespace pc {

class BiosTimer {
public:
    explicit BiosTimer(const Pit& pit) : pit_(pit) {}

    // Power-on: no runs yet, the count that of the time of day, no timer hooked.
    void reset(Nanoseconds time_of_day_ns);

    // Whether a program hooks the timer now (INT 08h or 1Ch no longer the BIOS's), at now.
    void follow_hooks(bool hooked, Nanoseconds now_ns);
    // Whether every timer interrupt must run.
    bool dispatching() const { return dispatching_; }
    // When the next timer interrupt is due to run (never while none must run).
    Nanoseconds next_interrupt() const
    {
        return dispatching_ ? pit_.next_interrupt_after(last_interrupt_ns_) : std::numeric_limits<Nanoseconds>::max();
    }
    // The interrupt due at next_interrupt() was raised.
    void interrupt_raised(Nanoseconds at_ns) { last_interrupt_ns_ = at_ns; }
    // The BIOS's timer handler ran (from a timer interrupt, or called by a program).
    void count_run()
    {
        if (dispatching_)
            ++runs_;
        else
            ++runs_adjust_;
    }

    std::uint32_t tick_count(Nanoseconds now_ns) const
    {
        return static_cast<std::uint32_t>(ticks_since_day_began(now_ns) % BiosTicksPerDay);
    }
    bool midnight_passed(Nanoseconds now_ns) const
    {
        return ticks_since_day_began(now_ns) / BiosTicksPerDay > midnights_read_;
    }
    // Ticks since power-on, across midnights.
    std::uint64_t ticks_since_power_on(Nanoseconds now_ns) const { return runs(now_ns); }
    // Midnights passed since power-on, whether or not anything read the flag.
    std::int64_t days_passed(Nanoseconds now_ns) const
    {
        return static_cast<std::int64_t>(ticks_since_day_began(now_ns) / BiosTicksPerDay);
    }
    // INT 1Ah function 00h: the count, and whether a midnight passed since the last such read.
    std::uint32_t read_tick_count_and_midnight(Nanoseconds now_ns, bool& midnight_passed);
    // INT 1Ah function 01h: the count set, within today (a count past the day's last tick is
    // taken as the tick it reaches in the day), the midnight flag cleared. Ticks since power-on
    // keep counting as they were.
    void set_tick_count(std::uint32_t ticks, Nanoseconds now_ns);

private:
    std::uint64_t runs(Nanoseconds now_ns) const
    {
        if (dispatching_)
            return runs_;
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(pit_.interrupts_at(now_ns)) + runs_adjust_);
    }
    std::uint64_t ticks_since_day_began(Nanoseconds now_ns) const
    {
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(start_ticks_ + runs(now_ns)) + set_adjust_);
    }

    const Pit& pit_;
    std::uint32_t start_ticks_ = 0;
    // The runs of the BIOS's timer handler: while not dispatching, the PIT's interrupts since
    // power-on plus an adjustment (runs called by the program, interrupts while hooked); while
    // dispatching, counted one by one, the last interrupt having been raised at last_interrupt_ns_.
    bool dispatching_ = false;
    std::int64_t runs_adjust_ = 0;
    std::uint64_t runs_ = 0;
    Nanoseconds last_interrupt_ns_ = 0;
    std::uint64_t midnights_read_ = 0;  // days whose midnight INT 1Ah function 00h has reported
    std::int64_t set_adjust_ = 0;       // what setting the count moved it by
};

}  // namespace pc
