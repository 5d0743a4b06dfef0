#pragma once
// How much emulated time played in how much real time, from the end of any skip to the end of
// the program (or the window's close), leaving pauses out: the figures of --stats.

#include <chrono>

#include "machine/machine.h"

namespace host {

class PlayedTime {
public:
    // Called at each turn of the window's loop while the program plays.
    void follow(const pc::Machine& machine);
    void stop(const pc::Machine& machine);
    double real_seconds() const { return real_s_; }
    double emulated_seconds() const { return emulated_s_; }

private:
    bool started_ = false;
    bool stopped_ = false;
    bool paused_ = false;
    std::chrono::steady_clock::time_point real_start_{};
    std::chrono::steady_clock::time_point paused_since_{};
    std::chrono::steady_clock::duration paused_total_{};
    pc::Nanoseconds emulated_start_ns_ = 0;
    double real_s_ = 0;
    double emulated_s_ = 0;
};

}  // namespace host
