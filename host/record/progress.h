#pragma once
// The progress of a recording on standard error, when that is a terminal: a bar with the share
// done and an estimate of the time left, redrawn in place a few times a second of host time.
//
// The share is of the span recorded: from --from (or the start) to the moment the run is expected
// to end (--to, --run-for or the program's own known length). Without an end it shows the
// emulated time done, and no share. Before the span begins it says how far the run has come.

#include <chrono>
#include <optional>

#include "machine/clock.h"

namespace host {

class ProgressBar {
public:
    // Shows nothing unless enabled (the front end passes isatty(STDERR_FILENO)).
    ProgressBar(bool enabled, std::optional<pc::Nanoseconds> end_ns, pc::Nanoseconds start_ns = 0);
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
    pc::Nanoseconds start_ns_;
    std::optional<pc::Nanoseconds> end_ns_;
    // Host time when the span began: the estimate of the time left goes by the pace since then.
    std::optional<std::chrono::steady_clock::time_point> started_;
    std::chrono::steady_clock::time_point last_draw_{};
    pc::Nanoseconds done_ns_ = 0;
    bool drawn_ = false;
};

}  // namespace host
