#include "clock.h"

#include <algorithm>
#include <thread>

namespace pc {

Nanoseconds RealClock::now() const
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - origin_)
        .count();
}

void RealClock::wait_until(Nanoseconds time_ns)
{
    const Nanoseconds sleep_until = time_ns - spin_stretch_ns_;
    if (now() < sleep_until) {
        std::this_thread::sleep_until(origin_ + std::chrono::nanoseconds(sleep_until));
        // Learn the host's lateness: a late wake widens the stretch at once (to one and a half
        // times that lateness), punctual ones narrow it slowly.
        const Nanoseconds late = now() - sleep_until;
        const Nanoseconds wanted = late + late / 2;
        spin_stretch_ns_ = std::clamp(std::max(wanted, spin_stretch_ns_ - spin_stretch_ns_ / 16), MinSpinStretchNs,
                                      MaxSpinStretchNs);
    }
    while (now() < time_ns)
        std::this_thread::yield();
}

}  // namespace pc
