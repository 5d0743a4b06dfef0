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
        for (const pc::KeyStroke& key : held_keys_)
            post(key);
        held_keys_.clear();
    }
}

void ClockControls::step()
{
    if (machine_.paused())
        machine_.step_frame();
}

void ClockControls::type(pc::KeyStroke key)
{
    if (machine_.paused())
        held_keys_.push_back(key);
    else
        post(key);
}

void ClockControls::post(pc::KeyStroke key)
{
    // The machine takes the key at its next call from the program, a moment after this time.
    typed_.push_back({.key = key, .time_ns = machine_.now()});
    machine_.post_key(key);
}

std::vector<ScriptedKey> ClockControls::typed_before(pc::Nanoseconds time_ns) const
{
    std::vector<ScriptedKey> keys;
    for (const ScriptedKey& typed : typed_)
        if (typed.time_ns < time_ns)
            keys.push_back(typed);
    // Keys held back by a pause reach the program when it runs again: at the moment it stands at.
    const pc::Nanoseconds now = machine_.now();
    if (now < time_ns)
        for (const pc::KeyStroke& key : held_keys_)
            keys.push_back({.key = key, .time_ns = now});
    return keys;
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
