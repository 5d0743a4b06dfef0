#pragma once
// The controls of a run on real time, from any thread: the speed of the emulated clock against
// the host's, a pause, and while paused a step to the next frame's vertical sync. On virtual time
// (no real clock) they do nothing, and the run reads as unpaused at speed 1.

#include "machine/clock.h"
#include "vga/vga_timing.h"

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
    void step_frame()
    {
        if (clock_ != nullptr)
            clock_->run_to(vga_sync_start_of_frame(vga_frames_synced_by(clock_->now())));
    }

private:
    RealClock* clock_;
};

}  // namespace pc
