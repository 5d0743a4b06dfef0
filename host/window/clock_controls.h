#pragma once
// What the window's own keys do to the run: pause and step the emulated clock, change its speed,
// and hold back the keys typed for the emulated keyboard while the clock stands still. The title
// is made from the same state. No SDL here.

#include <chrono>
#include <string>
#include <set>
#include <vector>

#include "machine/machine.h"
#include "window_title.h"

namespace host {

class ClockControls {
public:
    ClockControls(pc::Machine& machine, pc::Nanoseconds start_at_ns) : machine_(machine), start_at_ns_(start_at_ns) {}

    void toggle_pause();
    void step();  // while paused: on to the next frame's vertical sync
    void faster() { machine_.set_speed(next_speed(machine_.speed(), true)); }
    void slower() { machine_.set_speed(next_speed(machine_.speed(), false)); }
    void real_speed() { machine_.set_speed(1.0); }
    // A key for the emulated keyboard: at once, or once the pause ends.
    // A key of the emulated keyboard down or up (its USB usage); held back while paused.
    void key(int usage, bool pressed);
    // Every key still down goes up (the window lost the keyboard).
    void release_keys();

    // Shown in the title for a few seconds.
    void notice(std::string text);
    bool notice_pending() const { return !notice_.empty(); }
    void set_ended(std::string why) { ended_ = std::move(why); }
    // The title as the run stands now (a notice that has had its time is dropped).
    TitleState title();

private:
    static constexpr std::chrono::seconds NoticeShown{4};

    pc::Machine& machine_;
    pc::Nanoseconds start_at_ns_;
    struct HeldKey {
        int usage;
        bool pressed;
    };
    std::vector<HeldKey> held_keys_;
    std::set<int> down_;
    std::string notice_;
    std::chrono::steady_clock::time_point notice_until_{};
    std::string ended_;
};

}  // namespace host
