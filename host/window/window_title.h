#pragma once
// The window's title: the program's name and what the run is doing, so that a pause, a speed
// other than real time, a wait at the end or where a screenshot went can be read at a glance,
// with the keys of the window's table (window_keys.h) that answer it.

#include <string>

#include "machine/clock.h"

namespace host {

struct TitleState {
    bool skipping = false;          // running on virtual time up to skipping_to_ns (--start-at)
    pc::Nanoseconds skipping_to_ns = 0;
    bool paused = false;
    double speed = 1.0;
    std::string ended = {};   // empty while the program runs; else what the window waits for
    std::string notice = {};  // for a few seconds, such as where a screenshot went
};

std::string window_title(const std::string& program, const TitleState& state);
// 2x, 1/8x, 1.5x.
std::string speed_text(double speed);
// The next speed up or down the steps of a power of two, within what the clock runs at.
double next_speed(double speed, bool faster);

}  // namespace host
