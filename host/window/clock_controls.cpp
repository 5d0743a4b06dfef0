#include "clock_controls.h"

namespace host {

void ClockControls::toggle_pause()
{
    // Skipping to --start-at is not play yet: nothing to stop.
    if (machine_.virtual_time())
        return;
    const bool pause = !machine_.paused();
    machine_.set_paused(pause);
    if (!pause) {
        for (const HeldKey& key : held_keys_)
            post(key.usage, key.pressed);
        held_keys_.clear();
    }
}

void ClockControls::step()
{
    if (machine_.paused())
        machine_.step_frame();
}

void ClockControls::key(int usage, bool pressed)
{
    if (pressed)
        down_.insert(usage);
    else
        down_.erase(usage);
    if (machine_.paused())
        held_keys_.push_back({usage, pressed});
    else
        post(usage, pressed);
}

void ClockControls::post(int usage, bool pressed)
{
    // The machine takes the key at its next call from the program, a moment after this time.
    typed_.push_back({.usage = usage, .pressed = pressed, .time_ns = machine_.now()});
    machine_.post_key_event(usage, pressed);
}

std::vector<TypedKeyEvent> ClockControls::typed_before(pc::Nanoseconds time_ns) const
{
    std::vector<TypedKeyEvent> keys;
    std::set<int> down;
    const auto add = [&](const TypedKeyEvent& event) {
        keys.push_back(event);
        if (event.pressed)
            down.insert(event.usage);
        else
            down.erase(event.usage);
    };
    for (const TypedKeyEvent& typed : typed_)
        if (typed.time_ns < time_ns)
            add(typed);
    // Keys held back by a pause reach the program when it runs again: at the moment it stands at.
    const pc::Nanoseconds now = machine_.now();
    if (now < time_ns)
        for (const HeldKey& key : held_keys_)
            add({.usage = key.usage, .pressed = key.pressed, .time_ns = now});
    // A key still down at the moment goes up there: its release came later, or never.
    for (const int usage : down)
        keys.push_back({.usage = usage, .pressed = false, .time_ns = time_ns});
    return keys;
}

void ClockControls::release_keys()
{
    const std::set<int> down = down_;
    for (const int usage : down)
        key(usage, false);
}

void ClockControls::notice(std::string text)
{
    notice_ = std::move(text);
    notice_until_ = std::chrono::steady_clock::now() + NoticeShown;
}

TitleState ClockControls::title()
{
    if (!notice_.empty() && std::chrono::steady_clock::now() >= notice_until_)
        notice_.clear();
    TitleState state;
    state.skipping = machine_.virtual_time();
    state.skipping_to_ns = start_at_ns_;
    state.paused = machine_.paused();
    state.speed = machine_.speed();
    state.ended = ended_;
    state.notice = notice_;
    return state;
}

}  // namespace host
