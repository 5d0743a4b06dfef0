#include "progress.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "files/signal_cleanup.h"

namespace host {

namespace {

constexpr auto RedrawEvery = std::chrono::milliseconds(100);
constexpr int BarWidth = 30;
constexpr double EstimateAfterSeconds = 0.5;

std::string minutes_and_seconds(double seconds)
{
    // Rounds to the nearest second before splitting, so 59.6 gives 1:00 and not 0:60.
    const long whole = static_cast<long>(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

}  // namespace

// An end at or before the start is dropped, so the span draw() divides by is above zero.
ProgressBar::ProgressBar(bool enabled, std::optional<pc::Nanoseconds> end_ns, pc::Nanoseconds start_ns)
    : enabled_(enabled), start_ns_(start_ns), end_ns_(end_ns && *end_ns > start_ns ? end_ns : std::nullopt)
{
    if (start_ns_ == 0)
        started_ = std::chrono::steady_clock::now();
}

ProgressBar::~ProgressBar()
{
    if (drawn_) {
        std::fputc('\n', stderr);
        note_line_open_on_stderr(false);
    }
}

void ProgressBar::update(pc::Nanoseconds done_ns)
{
    // Kept even when no redraw follows, because finish() draws from it.
    done_ns_ = done_ns;
    if (!enabled_)
        return;
    const auto now = std::chrono::steady_clock::now();
    // Set before the redraw limit below, so a skipped redraw cannot delay the start of the pace
    // measurement.
    if (!started_ && done_ns >= start_ns_)
        started_ = now;
    if (drawn_ && now - last_draw_ < RedrawEvery)
        return;
    last_draw_ = now;
    draw(done_ns, false);
}

void ProgressBar::finish()
{
    if (!enabled_ || !drawn_)
        return;
    draw(done_ns_, true);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    // Keeps the destructor from ending the line a second time.
    drawn_ = false;
    note_line_open_on_stderr(false);
}

void ProgressBar::draw(pc::Nanoseconds done_ns, bool finished)
{
    std::string line = "\rrecording ";
    char text[128];
    if (!started_ && !finished) {
        std::snprintf(text, sizeof text, "from %.1f s (--from): the run is at %.1f s", pc::seconds_from_ns(start_ns_),
                      pc::seconds_from_ns(done_ns));
        line += text;
    } else if (end_ns_) {
        // Finishing before the span has begun would give a negative time, so it counts as 0.
        const double done_s = pc::seconds_from_ns(std::max<pc::Nanoseconds>(done_ns - start_ns_, 0));
        const double total_s = pc::seconds_from_ns(*end_ns_ - start_ns_);
        // The estimate scales this host time: 10 s spent on 4 of 20 emulated seconds gives 10 * 16
        // / 4, shown as 0:40 left.
        const double elapsed_s =
            started_ ? std::chrono::duration<double>(std::chrono::steady_clock::now() - *started_).count() : 0;
        // A run may end before its estimate (a key, or a shorter run than expected).
        const double share = finished ? 1.0 : std::clamp(done_s / total_s, 0.0, 1.0);
        // Truncated, so the last cell fills at a full share: 0.99 * 30 gives 29 cells.
        const int filled = static_cast<int>(share * BarWidth);
        line += "[" + std::string(filled, '#') + std::string(BarWidth - filled, '.') + "] ";
        std::snprintf(text, sizeof text, "%3d%%  %.1f of %.1f s", static_cast<int>(share * 100), done_s,
                      finished ? done_s : total_s);
        line += text;
        if (start_ns_ > 0) {
            std::snprintf(text, sizeof text, " (%.1f to %.1f s)", pc::seconds_from_ns(start_ns_),
                          pc::seconds_from_ns(finished ? std::max(done_ns, start_ns_) : *end_ns_));
            line += text;
        }
        // The rate so far, applied to what is left, once there is a rate worth the name; a run
        // that outlasts its estimate has no estimate.
        if (finished)
            line += "  took " + minutes_and_seconds(elapsed_s);
        else if (elapsed_s >= EstimateAfterSeconds && done_s > 0 && done_s < total_s)
            line += "  " + minutes_and_seconds(elapsed_s * (total_s - done_s) / done_s) + " left";
        else
            line += "  --:-- left";
    } else {
        std::snprintf(text, sizeof text, "%.1f s of emulated time", pc::seconds_from_ns(done_ns));
        line += text;
        if (start_ns_ > 0) {
            std::snprintf(text, sizeof text, " (from %.1f s)", pc::seconds_from_ns(start_ns_));
            line += text;
        }
    }
    // Erases to the end of the line, or the tail of a longer earlier text would stay visible.
    line += "\033[K";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    drawn_ = true;
    note_line_open_on_stderr(true);
}

}  // namespace host
