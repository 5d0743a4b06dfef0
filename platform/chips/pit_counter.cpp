#include "chips/pit_counter.h"

#include <algorithm>

namespace pc {

namespace {

using Wide = __int128;
constexpr Wide NsPerSecond = 1'000'000'000;
constexpr std::uint8_t StatusOutputBit = 0x80;
constexpr std::uint8_t StatusNullCountBit = 0x40;

Wide floor_div(Wide a, Wide b)
{
    const Wide q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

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

// The rises of a wave of `period` clocks begun at `start` (OUT rises as each period ends), up to
// clock c. A period of 1 holds OUT high.
std::int64_t periodic_rises(PitClock start, std::uint32_t period, PitClock c)
{
    return period > 1 && c >= start ? (c - start) / period : 0;
}

// The first rise after clock c of a wave of `period` clocks begun at `start`.
std::optional<PitClock> periodic_rise_after(PitClock c, std::uint32_t period, PitClock start)
{
    if (period == 1)
        return std::nullopt;
    if (c < start)
        return start + period;
    return start + ((c - start) / period + 1) * period;
}

}  // namespace

PitClock pit_clock_at(Nanoseconds t_ns) { return static_cast<PitClock>(floor_div(Wide{t_ns} * PitInputHz, NsPerSecond)); }

Nanoseconds pit_clock_time(PitClock clock)
{
    return static_cast<Nanoseconds>(-floor_div(-Wide{clock} * NsPerSecond, PitInputHz));
}

void PitCounter::set_control_bits(std::uint8_t control)
{
    control_bits_ = control & 0x3F;
    mode_ = control >> 1 & 7;
    if (mode_ >= 6)
        mode_ -= 4;  // 110b and 111b are modes 2 and 3
    bcd_ = (control & 1) != 0;
    access_ = static_cast<Access>(control >> 4 & 3);
}

void PitCounter::power_on(std::uint8_t control, std::uint16_t count, bool gate, Nanoseconds now_ns)
{
    *this = PitCounter{loading_};
    set_control_bits(control);
    count_register_ = count;
    period_ = period_of(count);
    gate_ = gate;
    counting_ = true;
    origin_ns_ = loading_ == Loading::at_write ? now_ns : 0;
}

std::uint32_t PitCounter::period_of(std::uint16_t count) const
{
    if (bcd_) {
        const std::uint32_t value = from_bcd(count);
        return value == 0 ? 10'000 : value;
    }
    return count == 0 ? 0x10000 : count;
}

std::int64_t PitCounter::rises_now(Nanoseconds now_ns) const { return rises_in_run(clock_at(now_ns)); }

void PitCounter::changed(Nanoseconds now_ns, std::int64_t rises_before_change)
{
    rises_before_ += rises_before_change - rises_now(now_ns);
    rises_from_ns_ = std::numeric_limits<Nanoseconds>::max();
    rises_until_ns_ = std::numeric_limits<Nanoseconds>::min();
}

void PitCounter::write_control(std::uint8_t control, Nanoseconds now_ns)
{
    const std::int64_t rises = rises_now(now_ns);
    set_control_bits(control);
    write_high_next_ = false;
    read_high_next_ = false;
    latched_count_.reset();
    latched_status_.reset();
    counting_ = false;
    stopped_count_.reset();
    idle_output_ = mode_ != 0;
    next_period_.reset();
    held_elapsed_.reset();
    changed(now_ns, rises);
}

void PitCounter::start_counting(PitClock from)
{
    counting_ = true;
    stopped_count_.reset();
    start_ = from;
    pulse_from_ = from;
    next_period_.reset();
    held_elapsed_.reset();
}

PitClock PitCounter::load_edge(Nanoseconds now_ns)
{
    if (loading_ == Loading::at_write) {
        origin_ns_ = now_ns;
        return 0;
    }
    return clock_at(now_ns) + 1;
}

void PitCounter::settle(PitClock c)
{
    if (next_period_ && periodic() && c >= switch_) {
        period_ = *next_period_;
        start_ = next_start_;
        next_period_.reset();
    }
}

void PitCounter::load(std::uint16_t count, Nanoseconds now_ns)
{
    const PitClock c = clock_at(now_ns);
    settle(c);
    count_register_ = count;
    const std::uint32_t period = period_of(count);
    switch (mode_) {
    case 0:
    case 4:
        period_ = period;
        start_counting(load_edge(now_ns));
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
            const PitClock period_began = c - (c - start_) % period_;
            if (mode_ == 3 && c - period_began < high_clocks_of(period_)) {
                // Mode 3 takes the count at the end of the high half: the new wave begins low.
                switch_ = period_began + high_clocks_of(period_);
                next_start_ = switch_ - high_clocks_of(period);
            } else {
                switch_ = period_began + period_;
                next_start_ = switch_;
            }
            return;
        }
        period_ = period;
        start_counting(load_edge(now_ns));
        return;
    }
}

void PitCounter::write(std::uint8_t value, Nanoseconds now_ns)
{
    const std::int64_t rises = rises_now(now_ns);
    switch (access_) {
    case Access::low:
        load(value, now_ns);
        break;
    case Access::high:
        load(static_cast<std::uint16_t>(value << 8), now_ns);
        break;
    case Access::latch:
    case Access::low_then_high:
        if (!write_high_next_) {
            low_written_ = value;
            write_high_next_ = true;
            if (mode_ == 0) {
                // The first byte of a new count stops mode 0, its count where it stands, and sets
                // OUT low at once.
                stopped_count_ = count_at_clock(clock_at(now_ns));
                counting_ = false;
                idle_output_ = false;
            }
            break;
        }
        write_high_next_ = false;
        load(static_cast<std::uint16_t>(low_written_ | value << 8), now_ns);
        break;
    }
    changed(now_ns, rises);
}

void PitCounter::set_gate(bool high, Nanoseconds now_ns)
{
    if (high == gate_)
        return;
    const std::int64_t rises = rises_now(now_ns);
    trigger(high, clock_at(now_ns));
    changed(now_ns, rises);
}

void PitCounter::trigger(bool high, PitClock c)
{
    settle(c);
    const bool was_low = counting_ && !output_at_clock(c);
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
            const PitClock pulse_from = pulse_from_;
            if (next_period_)
                period_ = *next_period_;
            start_counting(c + 1);
            if (mode_ == 1 && was_low)
                pulse_from_ = pulse_from;  // retriggered: OUT stays low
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

PitCounter::Cycle PitCounter::cycle_at(PitClock c) const
{
    if (next_period_ && periodic() && c >= switch_)
        return {*next_period_, next_start_};
    return {period_, start_};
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
        return c < pulse_from_ || elapsed >= period_;
    case 4:
    case 5:
        return elapsed != period_;
    default: {
        if (!gate_)
            return true;
        const auto [period, start] = cycle_at(c);
        const PitClock e = c - start;
        if (e < 0 || period == 1)
            return true;
        const PitClock phase = e % period;
        return phase < high_clocks_of(period);
    }
    }
}

std::optional<PitClock> PitCounter::next_change_in_cycle(PitClock c, std::uint32_t period, PitClock start) const
{
    if (period == 1)
        return std::nullopt;
    const PitClock e = c - start;
    const PitClock high = high_clocks_of(period);
    if (e < 0)
        return start + high;
    const PitClock phase = e % period;
    return phase < high ? c + (high - phase) : c + (period - phase);
}

std::optional<Nanoseconds> PitCounter::next_change_after(Nanoseconds t_ns) const
{
    if (!counting_)
        return std::nullopt;
    const PitClock c = clock_at(t_ns);
    std::optional<PitClock> next;
    switch (mode_) {
    case 0:
    case 1:
    case 4:
    case 5: {
        if (held_elapsed_)
            return std::nullopt;
        const PitClock e = c - start_;
        if (mode_ == 1 && c < pulse_from_)
            next = pulse_from_;
        else if (e < period_)
            next = start_ + period_;
        else if (e == period_ && (mode_ == 4 || mode_ == 5))
            next = c + 1;
        break;
    }
    default: {
        if (!gate_)
            return std::nullopt;
        const auto [period, start] = cycle_at(c);
        next = next_change_in_cycle(c, period, start);
        if (next_period_ && c < switch_ && (!next || *next >= switch_)) {
            // The pending count takes over at switch_: OUT changes there, or later in its wave.
            next = output_at_clock(switch_) != output_at_clock(c)
                       ? std::optional<PitClock>(switch_)
                       : next_change_in_cycle(switch_, *next_period_, next_start_);
        }
        break;
    }
    }
    if (!next)
        return std::nullopt;
    return clock_time(*next);
}

std::optional<PitCounter::Wave> PitCounter::wave_at(Nanoseconds t_ns) const
{
    if (!counting_ || !periodic() || !gate_)
        return std::nullopt;
    const PitClock c = clock_at(t_ns);
    const auto [period, start] = cycle_at(c);
    if (period == 1)
        return std::nullopt;
    Wave wave;
    wave.period_clocks = period;
    wave.high_clocks = high_clocks_of(period);
    wave.valid_until_ns = next_period_ && c < switch_ ? clock_time(switch_) : std::numeric_limits<Nanoseconds>::max();
    return wave;
}

std::uint16_t PitCounter::count_at_clock(PitClock c) const
{
    if (!counting_)
        return stopped_count_.value_or(count_register_);
    const PitClock elapsed = held_elapsed_ ? *held_elapsed_ : c - start_;
    if (elapsed < 0)
        return count_register_;
    const std::uint32_t modulus = bcd_ ? 10'000 : 0x10000;
    std::uint32_t value = 0;
    if (periodic()) {
        const auto [period, start] = cycle_at(c);
        const auto phase = static_cast<std::uint32_t>((c - start) % period);
        if (mode_ == 2) {
            value = period - phase;
        } else {
            // Mode 3 counts down by two through each half of the wave; an odd count takes one
            // off at the start of the high half and three at the start of the low one.
            const std::uint32_t high = high_clocks_of(period);
            const bool high_half = phase < high;
            const std::uint32_t into = high_half ? phase : phase - high;
            if (into == 0 || period % 2 == 0)
                value = period - 2 * into;
            else
                value = high_half ? period + 1 - 2 * into : period - 1 - 2 * into;
        }
    } else {
        const auto gone = static_cast<std::uint32_t>(elapsed % modulus);
        value = (period_ + modulus - gone) % modulus;
    }
    return bcd_ ? to_bcd(value) : static_cast<std::uint16_t>(value);
}

bool PitCounter::null_count_at(PitClock c) const
{
    // A count written and not yet taken into the counting element: after a control byte, until
    // the edge that loads it, while a pending one waits, and in modes 1 and 5 until a trigger.
    if (!counting_)
        return true;
    if (next_period_)
        return !periodic() || c < switch_;
    return c < start_;
}

std::int64_t PitCounter::rises_in_run(PitClock c) const
{
    if (!counting_)
        return 0;
    const PitClock elapsed = held_elapsed_ ? *held_elapsed_ : c - start_;
    switch (mode_) {
    case 0:
    case 1:
        return elapsed >= period_ ? 1 : 0;
    case 4:
    case 5:
        return elapsed > period_ ? 1 : 0;  // the end of the one low clock
    default:
        if (!gate_)
            return 0;
        // A count taken at the end of a high half begins its wave low, with no rise at the switch.
        if (next_period_ && c >= switch_)
            return periodic_rises(start_, period_, switch_) + periodic_rises(next_start_, *next_period_, c);
        return periodic_rises(start_, period_, c);
    }
}

std::optional<PitClock> PitCounter::next_rise_clock(PitClock c) const
{
    if (!counting_ || held_elapsed_)
        return std::nullopt;
    switch (mode_) {
    case 0:
    case 1:
        if (c < start_ + period_)
            return start_ + period_;
        return std::nullopt;
    case 4:
    case 5:
        if (c < start_ + period_ + 1)
            return start_ + period_ + 1;
        return std::nullopt;
    default: {
        if (!gate_)
            return std::nullopt;
        if (next_period_ && c < switch_) {
            const std::optional<PitClock> rise = periodic_rise_after(c, period_, start_);
            if (rise && *rise <= switch_)
                return rise;
            return periodic_rise_after(switch_, *next_period_, next_start_);
        }
        const auto [period, start] = cycle_at(c);
        return periodic_rise_after(c, period, start);
    }
    }
}

std::uint64_t PitCounter::count_rises(Nanoseconds t_ns) const
{
    const PitClock c = clock_at(t_ns);
    rises_ = static_cast<std::uint64_t>(rises_before_ + rises_in_run(c));
    rises_from_ns_ = clock_time(c);
    const std::optional<PitClock> next = next_rise_clock(c);
    rises_until_ns_ = next ? clock_time(*next) : std::numeric_limits<Nanoseconds>::max();
    return rises_;
}

void PitCounter::latch_count(Nanoseconds now_ns)
{
    if (!latched_count_)
        latched_count_ = count_at(now_ns);
}

void PitCounter::latch_status(Nanoseconds now_ns)
{
    if (latched_status_)
        return;
    const PitClock c = clock_at(now_ns);
    latched_status_ = static_cast<std::uint8_t>((output_at_clock(c) ? StatusOutputBit : 0) |
                                                (null_count_at(c) ? StatusNullCountBit : 0) | control_bits_);
}

std::uint8_t PitCounter::read(Nanoseconds now_ns)
{
    if (latched_status_) {
        const std::uint8_t status = *latched_status_;
        latched_status_.reset();
        return status;
    }
    const std::uint16_t count = latched_count_ ? *latched_count_ : count_at(now_ns);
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
