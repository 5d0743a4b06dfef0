#pragma once
// The progress of a recording on standard error, when that is a terminal: a bar with the share
// done and an estimate of the time left, redrawn in place a few times a second of host time.
//
// The share is of the emulated time the run is expected to take: --run-for when given, otherwise
// the program's own known length. Without either it shows the emulated time done, and no share.

#include <chrono>
#include <optional>

#include "clock.h"

namespace host {

class ProgressBar {
public:
    // Shows nothing unless enabled (the front end passes isatty(STDERR_FILENO)).
    ProgressBar(bool enabled, std::optional<pc::Nanoseconds> total_ns);
    // A bar that was drawn and not finished (the run failed) ends its line, so that what is
    // printed next starts a line of its own.
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void update(pc::Nanoseconds done_ns);
    // Draws the finished state and ends the line.
    void finish();

private:
    void draw(pc::Nanoseconds done_ns, bool finished);

    bool enabled_;
    std::optional<pc::Nanoseconds> total_ns_;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point last_draw_{};
    pc::Nanoseconds done_ns_ = 0;
    bool drawn_ = false;
};

}  // namespace host
