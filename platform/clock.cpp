#include "clock.h"

#include <thread>

namespace pc {

namespace {
constexpr Nanoseconds SpinStretchNs = ns_from_us(500);  // the host's sleep can overshoot by this
}

Nanoseconds RealClock::now() const
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - origin_)
        .count();
}

void RealClock::wait_until(Nanoseconds time_ns)
{
    const Nanoseconds sleep_until = time_ns - SpinStretchNs;
    if (now() < sleep_until)
        std::this_thread::sleep_until(origin_ + std::chrono::nanoseconds(sleep_until));
    while (now() < time_ns)
        std::this_thread::yield();
}

}  // namespace pc
