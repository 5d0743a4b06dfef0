#include "clock.h"

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/prctl.h>
#endif

#include <algorithm>
#include <thread>

namespace pc {

namespace {

// Timer slack belongs to a thread: each thread that waits sets its own, once. It is Linux's;
// elsewhere (the page's build) sleeps keep what the host gives.
void least_timer_slack()
{
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    // The request below is for 1 ns because a slack of 0 would restore the thread's default.
    thread_local bool set = false;
    if (!set) {
        ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
        set = true;
    }
#endif
}

}  // namespace

Nanoseconds RealClock::now() const
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - origin_)
        .count();
}

void RealClock::wait_until(Nanoseconds time_ns)
{
    const Nanoseconds sleep_until = time_ns - spin_stretch_ns_;
    Nanoseconds at = now();
    if (at < sleep_until) {
        least_timer_slack();
        std::this_thread::sleep_until(origin_ + std::chrono::nanoseconds(sleep_until));
        const Nanoseconds woke = now();
        slept_ns_ += woke - at;
        at = woke;
        // The stretch follows the 95th percentile of the host's lateness: a wake later than the
        // stretch (past the moment waited for) widens it by 19 steps, one in time narrows it by
        // one, so that it settles where one wake in twenty is late (and then by far less than
        // the 64 microseconds of a vertical sync, as measured), and the rest spin only what a
        // sleep of this host cannot resolve.
        const bool late = woke - sleep_until > spin_stretch_ns_;
        const Nanoseconds next = spin_stretch_ns_ + (late ? 19 * StretchStepNs : -StretchStepNs);
        spin_stretch_ns_ = std::clamp(next, MinSpinStretchNs, MaxSpinStretchNs);
    }
    if (at >= time_ns)
        return;
    while (now() < time_ns)
        std::this_thread::yield();
    spun_ns_ += now() - at;
}

}  // namespace pc
