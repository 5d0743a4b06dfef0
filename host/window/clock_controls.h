#pragma once
// What the window's own keys do to the run: pause and step the emulated clock, change its speed,
// hold back the keys typed for the emulated keyboard while the clock stands still, and keep the
// keys typed with their times, for a seek to replay them. The title
// is made from the same state. No SDL here.

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "options/options.h"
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
    // A key of the emulated keyboard down or up (its USB usage); held back while paused.
    void key(int usage, bool pressed);
    // Every key still down goes up (the window lost the keyboard).
    void release_keys();
    // The keys typed for the program before an emulated moment, at the times they reached it
    // (a key still down there goes up at the moment), for a seek that replays the run up to it.
    std::vector<TypedKeyEvent> typed_before(pc::Nanoseconds time_ns) const;

    // Shown in the title for a few seconds.
    void notice(std::string text);
    bool notice_pending() const { return !notice_.empty(); }
    void set_ended(std::string why) { ended_ = std::move(why); }
    // The title as the run stands now (a notice that has had its time is dropped).
    TitleState title();

private:
    static constexpr std::chrono::seconds NoticeShown{4};

    void post(int usage, bool pressed);

    pc::Machine& machine_;
    pc::Nanoseconds start_at_ns_;
    struct HeldKey {
        int usage;
        bool pressed;
    };
    std::vector<HeldKey> held_keys_;
    std::set<int> down_;
    std::vector<TypedKeyEvent> typed_;
    std::string notice_;
    std::chrono::steady_clock::time_point notice_until_{};
    std::string ended_;
};

}  // namespace host
