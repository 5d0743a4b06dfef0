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
            machine_.post_key_event(key.usage, key.pressed);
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
        machine_.post_key_event(usage, pressed);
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
