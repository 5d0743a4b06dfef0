#include "bios/bios_timer.h"

namespace pc {

void BiosTimer::reset(Nanoseconds time_of_day_ns)
{
    start_ticks_ = bios_ticks_for_time_of_day(time_of_day_ns);
    dispatching_ = false;
    runs_adjust_ = 0;
    runs_ = 0;
    last_interrupt_ns_ = 0;
    midnights_read_ = 0;
    set_adjust_ = 0;
}

void BiosTimer::set_tick_count(std::uint32_t ticks, Nanoseconds now_ns)
{
    const std::uint64_t now_ticks = ticks_since_day_began(now_ns);
    const std::uint64_t days = now_ticks / BiosTicksPerDay;
    const std::uint64_t wanted = days * BiosTicksPerDay + ticks % BiosTicksPerDay;
    set_adjust_ += static_cast<std::int64_t>(wanted) - static_cast<std::int64_t>(now_ticks);
    midnights_read_ = days;
}

void BiosTimer::follow_hooks(bool hooked, Nanoseconds now_ns)
{
    if (hooked == dispatching_)
        return;
    const auto interrupts = static_cast<std::int64_t>(pit_.interrupts_at(now_ns));
    if (hooked) {
        runs_ = static_cast<std::uint64_t>(interrupts + runs_adjust_);
        last_interrupt_ns_ = now_ns;
    } else {
        runs_adjust_ = static_cast<std::int64_t>(runs_) - interrupts;
    }
    dispatching_ = hooked;
}

std::uint32_t BiosTimer::read_tick_count_and_midnight(Nanoseconds now_ns, bool& passed)
{
    passed = midnight_passed(now_ns);
    midnights_read_ = ticks_since_day_began(now_ns) / BiosTicksPerDay;
    return tick_count(now_ns);
}

}  // namespace pc
