#include "chips/pit_counter.h"

#include <algorithm>
#include <limits>

#include "chips/pit.h"

namespace pc {

namespace {

using Wide = __int128;
constexpr Wide NsPerSecond = 1'000'000'000;
constexpr std::uint16_t BiosBeepCount = 0x0533;

std::uint16_t to_bcd(std::uint32_t value)
{
    value %= 10'000;
    return static_cast<std::uint16_t>((value / 1000) << 12 | (value / 100 % 10) << 8 | (value / 10 % 10) << 4 |
                                      value % 10);
}

std::uint32_t from_bcd(std::uint16_t count)
{
    return (count >> 12 & 0xF) * 1000u + (count >> 8 & 0xF) * 100u + (count >> 4 & 0xF) * 10u + (count & 0xF);
}

}  // namespace

PitClock pit_clock_at(Nanoseconds t_ns) { return static_cast<PitClock>(Wide{t_ns} * PitInputHz / NsPerSecond); }

Nanoseconds pit_clock_time(PitClock clock)
{
    return static_cast<Nanoseconds>((Wide{clock} * NsPerSecond + PitInputHz - 1) / PitInputHz);
}

void PitCounter::reset()
{
    *this = PitCounter{};
    count_register_ = BiosBeepCount;
    period_ = BiosBeepCount;
    counting_ = true;  // waiting for its gate
}

std::uint32_t PitCounter::period_of(std::uint16_t count) const
{
    if (bcd_) {
        const std::uint32_t value = from_bcd(count);
        return value == 0 ? 10'000 : value;
    }
    return count == 0 ? 0x10000 : count;
}

void PitCounter::write_control(std::uint8_t control, Nanoseconds)
{
    mode_ = control >> 1 & 7;
    if (mode_ >= 6)
        mode_ -= 4;  // 110b and 111b are modes 2 and 3
    bcd_ = (control & 1) != 0;
    access_ = static_cast<Access>(control >> 4 & 3);
    write_high_next_ = false;
    read_high_next_ = false;
    latched_count_.reset();
    latched_status_.reset();
    counting_ = false;
    idle_output_ = mode_ != 0;
    next_period_.reset();
    held_elapsed_.reset();
}

void PitCounter::start_counting(PitClock from)
{
    counting_ = true;
    start_ = from;
    next_period_.reset();
    held_elapsed_.reset();
}

void PitCounter::settle(PitClock c)
{
    if (next_period_ && periodic() && c >= switch_) {
        period_ = *next_period_;
        start_ = switch_;
        next_period_.reset();
    }
}

void PitCounter::load(std::uint16_t count, Nanoseconds now_ns)
{
    const PitClock c = pit_clock_at(now_ns);
    settle(c);
    count_register_ = count;
    const std::uint32_t period = period_of(count);
    switch (mode_) {
    case 0:
    case 4:
        period_ = period;
        start_counting(c + 1);  // the next clock edge loads the count
        if (!gate_)
            held_elapsed_ = 0;
        return;
    case 1:
    case 5:
        // The one-shot under way runs out with its own count; the new one waits for a trigger.
        if (counting_)
            next_period_ = period;
        else
            period_ = period;
        return;
    default:
        if (counting_ && gate_ && c >= start_) {
            next_period_ = period;
            switch_ = start_ + ((c - start_) / period_ + 1) * period_;
            return;
        }
        period_ = period;
        counting_ = true;
        start_ = c + 1;
        next_period_.reset();
        return;
    }
}

void PitCounter::write(std::uint8_t value, Nanoseconds now_ns)
{
    switch (access_) {
    case Access::low:
        load(value, now_ns);
        return;
    case Access::high:
        load(static_cast<std::uint16_t>(value << 8), now_ns);
        return;
    case Access::latch:
    case Access::low_then_high:
        if (!write_high_next_) {
            low_written_ = value;
            write_high_next_ = true;
            if (mode_ == 0) {
                // The first byte of a new count stops mode 0 and sets OUT low at once.
                counting_ = false;
                idle_output_ = false;
            }
            return;
        }
        write_high_next_ = false;
        load(static_cast<std::uint16_t>(low_written_ | value << 8), now_ns);
        return;
    }
}

void PitCounter::set_gate(bool high, Nanoseconds now_ns)
{
    const PitClock c = pit_clock_at(now_ns);
    settle(c);
    if (high == gate_)
        return;
    gate_ = high;
    switch (mode_) {
    case 0:
    case 4:
        if (!counting_)
            return;
        if (!high)
            held_elapsed_ = std::max<PitClock>(c - start_, 0);
        else if (held_elapsed_) {
            start_ = c - *held_elapsed_;
            held_elapsed_.reset();
        }
        return;
    case 1:
    case 5:
        if (high) {
            if (next_period_)
                period_ = *next_period_;
            start_counting(c + 1);
        }
        return;
    default:
        // A low gate holds OUT high; the rising edge starts the count again from the top.
        if (high && counting_) {
            if (next_period_)
                period_ = *next_period_;
            start_counting(c + 1);
        }
        return;
    }
}

void PitCounter::cycle_at(PitClock c, std::uint32_t& period, PitClock& start) const
{
    if (next_period_ && periodic() && c >= switch_) {
        period = *next_period_;
        start = switch_;
    } else {
        period = period_;
        start = start_;
    }
}

bool PitCounter::output_at_clock(PitClock c) const
{
    if (!counting_)
        return idle_output_;
    const PitClock elapsed = held_elapsed_ ? *held_elapsed_ : c - start_;
    switch (mode_) {
    case 0:
        return elapsed >= period_;
    case 1:
        return elapsed < 0 || elapsed >= period_;
    case 4:
    case 5:
        return elapsed != period_;
    default: {
        if (!gate_)
            return true;
        std::uint32_t period = 0;
        PitClock start = 0;
        cycle_at(c, period, start);
        const PitClock e = c - start;
        if (e < 0 || period == 1)
            return true;
        const PitClock phase = e % period;
        return mode_ == 3 ? phase < (period + 1) / 2 : phase != period - 1;
    }
    }
}

bool PitCounter::output_at(Nanoseconds t_ns) const { return output_at_clock(pit_clock_at(t_ns)); }

std::optional<PitClock> PitCounter::next_change_in_cycle(PitClock c, std::uint32_t period, PitClock start) const
{
    if (period == 1)
        return std::nullopt;
    const PitClock e = c - start;
    const PitClock high = mode_ == 3 ? (period + 1) / 2 : period - 1;
    if (e < 0)
        return start + high;
    const PitClock phase = e % period;
    return phase < high ? c + (high - phase) : c + (period - phase);
}

std::optional<Nanoseconds> PitCounter::next_change_after(Nanoseconds t_ns) const
{
    if (!counting_)
        return std::nullopt;
    const PitClock c = pit_clock_at(t_ns);
    std::optional<PitClock> next;
    switch (mode_) {
    case 0:
    case 1:
    case 4:
    case 5: {
        if (held_elapsed_)
            return std::nullopt;
        const PitClock e = c - start_;
        if (mode_ == 1 && e < 0)
            next = start_;
        else if (e < period_)
            next = start_ + period_;
        else if (e == period_ && (mode_ == 4 || mode_ == 5))
            next = c + 1;
        break;
    }
    default: {
        if (!gate_)
            return std::nullopt;
        std::uint32_t period = 0;
        PitClock start = 0;
        cycle_at(c, period, start);
        next = next_change_in_cycle(c, period, start);
        if (next_period_ && c < switch_ && (!next || *next >= switch_)) {
            // The pending count takes over at switch_: OUT changes there, or later in its wave.
            next = output_at_clock(switch_) != output_at_clock(c)
                       ? std::optional<PitClock>(switch_)
                       : next_change_in_cycle(switch_, *next_period_, switch_);
        }
        break;
    }
    }
    if (!next)
        return std::nullopt;
    return pit_clock_time(*next);
}

std::optional<PitCounter::Wave> PitCounter::wave_at(Nanoseconds t_ns) const
{
    if (!counting_ || !periodic() || !gate_)
        return std::nullopt;
    const PitClock c = pit_clock_at(t_ns);
    std::uint32_t period = 0;
    PitClock start = 0;
    cycle_at(c, period, start);
    if (period == 1)
        return std::nullopt;
    Wave wave;
    wave.period_clocks = period;
    wave.high_clocks = mode_ == 3 ? (period + 1) / 2 : period - 1;
    wave.valid_until_ns = next_period_ && c < switch_ ? pit_clock_time(switch_) : std::numeric_limits<Nanoseconds>::max();
    return wave;
}

std::uint16_t PitCounter::count_at(PitClock c) const
{
    if (!counting_)
        return count_register_;
    const PitClock elapsed = held_elapsed_ ? *held_elapsed_ : c - start_;
    if (elapsed < 0)
        return count_register_;
    const std::uint32_t modulus = bcd_ ? 10'000 : 0x10000;
    std::uint32_t value = 0;
    if (periodic()) {
        std::uint32_t period = 0;
        PitClock start = 0;
        cycle_at(c, period, start);
        const auto phase = static_cast<std::uint32_t>((c - start) % period);
        if (mode_ == 2) {
            value = period - phase;
        } else {
            // Mode 3 counts down by two through each half of the wave.
            const std::uint32_t high = (period + 1) / 2;
            const std::uint32_t into = phase < high ? phase : phase - high;
            value = period > 2 * into ? period - 2 * into : 0;
        }
    } else {
        const auto gone = static_cast<std::uint32_t>(elapsed % modulus);
        value = (period_ + modulus - gone) % modulus;
    }
    return bcd_ ? to_bcd(value) : static_cast<std::uint16_t>(value);
}

void PitCounter::latch_count(Nanoseconds now_ns)
{
    if (!latched_count_)
        latched_count_ = count_at(pit_clock_at(now_ns));
}

void PitCounter::latch_status(Nanoseconds now_ns)
{
    if (latched_status_)
        return;
    const bool out = output_at(now_ns);
    latched_status_ = static_cast<std::uint8_t>((out ? 0x80 : 0) | (counting_ ? 0 : 0x40) |
                                                static_cast<unsigned>(access_) << 4 | mode_ << 1 | (bcd_ ? 1 : 0));
}

std::uint8_t PitCounter::read(Nanoseconds now_ns)
{
    if (latched_status_) {
        const std::uint8_t status = *latched_status_;
        latched_status_.reset();
        return status;
    }
    const PitClock c = pit_clock_at(now_ns);
    const std::uint16_t count = latched_count_ ? *latched_count_ : count_at(c);
    const auto low = static_cast<std::uint8_t>(count);
    const auto high = static_cast<std::uint8_t>(count >> 8);
    switch (access_) {
    case Access::low:
        latched_count_.reset();
        return low;
    case Access::high:
        latched_count_.reset();
        return high;
    case Access::latch:
    case Access::low_then_high:
        read_high_next_ = !read_high_next_;
        if (read_high_next_)
            return low;
        latched_count_.reset();
        return high;
    }
    return low;
}

}  // namespace pc
