#pragma once
// The controls of a run on real time, from any thread: the speed of the emulated clock against
// the host's, a pause, and while paused a step to the next frame's vertical sync. On virtual time
// (no real clock) they do nothing, and the run reads as unpaused at speed 1.

#include <atomic>

#include "machine/clock.h"

namespace pc {

class RealTimeControls {
public:
    explicit RealTimeControls(RealClock* clock) : clock_(clock) {}

    void set_speed(double speed)
    {
        if (clock_ != nullptr)
            clock_->set_speed(speed);
    }
    double speed() const { return clock_ != nullptr ? clock_->speed() : 1.0; }
    void set_paused(bool paused)
    {
        if (clock_ != nullptr)
            clock_->set_paused(paused);
    }
    bool paused() const { return clock_ != nullptr && clock_->paused(); }
    // To the start of the next vertical sync, where the frame is handed to the front end.
    // (Inline: the window's module reaches it, and needs nothing of the program's for it.)
    void step_frame()
    {
        if (clock_ != nullptr)
            clock_->run_to(next_sync_ns_.load(std::memory_order_relaxed));
    }
    // The machine says when that is, as the frames go and whenever the VGA is retimed.
    void set_next_sync(Nanoseconds time_ns) { next_sync_ns_.store(time_ns, std::memory_order_relaxed); }

private:
    RealClock* clock_;
    std::atomic<Nanoseconds> next_sync_ns_{0};
};

}  // namespace pc
