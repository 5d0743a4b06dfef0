#include "chips/pit.h"

namespace pc {

namespace {

using Wide = __int128;
constexpr Wide NsPerSecond = 1'000'000'000;

}  // namespace

void Pit::reset(Nanoseconds now_ns)
{
    access_ = Access::low_then_high;
    expect_high_byte_ = false;
    mode_ = 3;
    read_high_byte_ = false;
    latched_.reset();
    anchor_interrupts_ = 0;
    anchor_ns_ = now_ns;
    reload_ = PitMaxReload;  // the BIOS's own setting: 18.2065 interrupts a second
    counted_until_ns_ = counted_from_ns_;
}

void Pit::load(std::uint32_t reload, Nanoseconds now_ns)
{
    anchor_interrupts_ = interrupts_at(now_ns);
    anchor_ns_ = now_ns;
    reload_ = reload == 0 ? PitMaxReload : reload;
    counted_until_ns_ = counted_from_ns_;
}

void Pit::write_control(std::uint8_t value, Nanoseconds now_ns)
{
    const unsigned counter = value >> 6;
    if (counter != 0)
        return;  // counter 1 refreshes memory; counter 2 is the speaker's (speaker.h)
    const unsigned access = (value >> 4) & 3;
    if (access == 0) {
        // The counter latch: the count now is what the next reads give (a second latch before
        // they are done changes nothing); the access mode and byte order stay as they were.
        if (!latched_)
            latched_ = count_at(now_ns);
        return;
    }
    access_ = static_cast<Access>(access);
    mode_ = static_cast<std::uint8_t>((value >> 1) & 7);
    if (mode_ >= 6)
        mode_ -= 4;  // 6 and 7 are 2 and 3 again
    expect_high_byte_ = false;
    read_high_byte_ = false;
    latched_.reset();
}

void Pit::write_counter0(std::uint8_t value, Nanoseconds now_ns)
{
    switch (access_) {
    case Access::low:
        load(value, now_ns);
        return;
    case Access::high:
        load(std::uint32_t{value} << 8, now_ns);
        return;
    case Access::low_then_high:
        if (!expect_high_byte_) {
            low_byte_ = value;
            expect_high_byte_ = true;
        } else {
            expect_high_byte_ = false;
            load(low_byte_ | (std::uint32_t{value} << 8), now_ns);
        }
        return;
    }
}

std::uint16_t Pit::count_at(Nanoseconds t_ns) const
{
    const Wide clocks = t_ns > anchor_ns_ ? Wide{t_ns - anchor_ns_} * PitInputHz / NsPerSecond : 0;
    const auto phase = static_cast<std::uint32_t>(clocks % reload_);
    std::uint32_t count = reload_ - phase;
    if (mode_ == 3) {
        const std::uint32_t half = (reload_ + 1) / 2;
        count = reload_ - 2 * (phase % half);
    }
    return static_cast<std::uint16_t>(count);
}

std::uint8_t Pit::read_counter0(Nanoseconds now_ns)
{
    const std::uint16_t count = latched_ ? *latched_ : count_at(now_ns);
    switch (access_) {
    case Access::low:
        latched_.reset();
        return static_cast<std::uint8_t>(count);
    case Access::high:
        latched_.reset();
        return static_cast<std::uint8_t>(count >> 8);
    case Access::low_then_high:
        break;
    }
    read_high_byte_ = !read_high_byte_;
    if (read_high_byte_)
        return static_cast<std::uint8_t>(count);
    latched_.reset();
    return static_cast<std::uint8_t>(count >> 8);
}

std::uint64_t Pit::count_interrupts(Nanoseconds t_ns) const
{
    const Wide elapsed = t_ns - anchor_ns_;
    const Wide period = Wide{reload_} * NsPerSecond;
    const Wide since_anchor = elapsed * PitInputHz / period;
    // Interrupt k after the anchor is raised at the first nanosecond n with n x Hz >= k x period.
    const auto raised = [&](Wide k) { return anchor_ns_ + static_cast<Nanoseconds>((k * period + PitInputHz - 1) / PitInputHz); };
    counted_ = anchor_interrupts_ + static_cast<std::uint64_t>(since_anchor);
    counted_from_ns_ = raised(since_anchor);
    counted_until_ns_ = raised(since_anchor + 1);
    return counted_;
}

Nanoseconds Pit::next_interrupt_from_anchor(Nanoseconds t_ns) const
{
    const Wide next = interrupts_at(t_ns) - anchor_interrupts_ + 1;
    const Wide scaled = next * reload_ * NsPerSecond;
    return anchor_ns_ + static_cast<Nanoseconds>((scaled + PitInputHz - 1) / PitInputHz);
}

}  // namespace pc
