#include "window_title.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "window_keys.h"

namespace host {

std::string speed_text(double speed)
{
    char text[32];
    const double inverse = 1.0 / speed;
    // 0.125 has the inverse 8 and gives 1/8x; 0.3 has 3.33 and stays 0.3x.
    if (speed < 1 && std::abs(inverse - std::round(inverse)) < 1e-9)
        std::snprintf(text, sizeof text, "1/%.0fx", inverse);
    else
        std::snprintf(text, sizeof text, "%gx", speed);
    return text;
}

double next_speed(double speed, bool faster)
{
    // From a speed between the steps, the next step in that direction.
    const double steps = std::log2(speed);
    // The 1e-9 keeps a rounding error in log2 from repeating a step. 1.5 lies at 0.58: faster
    // gives step 1, 2x; slower gives step 0, 1x.
    const double step = faster ? std::floor(steps + 1e-9) + 1 : std::ceil(steps - 1e-9) - 1;
    return std::clamp(std::exp2(step), pc::RealClock::SlowestSpeed, pc::RealClock::FastestSpeed);
}

std::string window_title(const std::string& program, const TitleState& state)
{
    std::string title = program;
    const auto add = [&title](const std::string& part) { title += " - " + part; };
    if (state.skipping) {
        char text[64];
        std::snprintf(text, sizeof text, "skipping to %.1f s", pc::seconds_from_ns(state.skipping_to_ns));
        add(text);
    }
    if (!state.ended.empty())
        add(state.ended);
    else if (state.paused)
        add("paused (" + std::string(window_key_name(WindowControl::pause)) + " resumes, " +
            std::string(window_key_name(WindowControl::step)) + " steps a frame)");
    if (state.ended.empty() && state.speed != 1.0)
        add(speed_text(state.speed) + " speed");
    if (!state.notice.empty())
        add(state.notice);
    return title;
}

}  // namespace host
