#include "page_input.h"

#include <emscripten.h>

#include "bios/bios_keys.h"
#include "chips/typematic.h"

namespace host {

namespace {

// The page keeps each event the module tells it of (page.js: its input list).
EM_JS(void, js_recorded_key, (double ns, int usage, int down), {
    if (Module.orbiloPage && Module.orbiloPage.recorded)
        Module.orbiloPage.recorded({ns: ns, usage: usage, down: down !== 0});
});
EM_JS(void, js_recorded_mouse, (double ns, int x, int y, int buttons, int coalesced), {
    if (Module.orbiloPage && Module.orbiloPage.recorded)
        Module.orbiloPage.recorded({ns: ns, x: x, y: y, buttons: buttons}, coalesced !== 0);
});

constexpr pc::Nanoseconds EventStepNs = 1'000'000;
// The keyboard's power-on typematic, a nanosecond late: each repeat falls on an odd nanosecond,
// never on the whole milliseconds events go in at, so a repeat and a release can never share a
// moment (whose order would then depend on which was scheduled first).
constexpr pc::Nanoseconds RepeatDelayNs = pc::TypematicDelayNs + 1;
constexpr pc::Nanoseconds RepeatPeriodNs = pc::TypematicPeriodNs;
static_assert(RepeatPeriodNs % 2 == 0, "repeats stay on odd nanoseconds");

}  // namespace

pc::Nanoseconds PageInput::next_moment() const
{
    return (machine_.now() / EventStepNs + 1) * EventStepNs;
}

pc::Nanoseconds PageInput::key_event(int usage, bool down)
{
    if (pc::key_by_usage(usage) == nullptr)
        return -1;
    const pc::Nanoseconds at = next_moment();
    enter_key(at, usage, down);
    js_recorded_key(static_cast<double>(at), usage, down ? 1 : 0);
    return at;
}

pc::Nanoseconds PageInput::mouse(const pc::MouseInput& input)
{
    if (pointer_ == input)
        return -1;
    pointer_ = input;
    const pc::Nanoseconds at = next_moment();
    // Within the same step, and with the same buttons, a move only moves the event not yet in.
    if (!live_mice_.empty() && live_mice_.back().first == at && live_mice_.back().second.buttons == input.buttons) {
        live_mice_.back().second = input;
        js_recorded_mouse(static_cast<double>(at), input.x, input.y, input.buttons, 1);
        return at;
    }
    live_mice_.emplace_back(at, input);
    schedule({.kind = Due::Kind::live_mouse, .time_ns = at, .live = live_mice_.size() - 1});
    js_recorded_mouse(static_cast<double>(at), input.x, input.y, input.buttons, 0);
    return at;
}

void PageInput::enter_key(pc::Nanoseconds time_ns, int usage, bool down)
{
    schedule({.kind = Due::Kind::key, .time_ns = time_ns, .usage = usage, .down = down});
}

void PageInput::enter_mouse(pc::Nanoseconds time_ns, const pc::MouseInput& input)
{
    schedule({.kind = Due::Kind::mouse, .time_ns = time_ns, .mouse = input});
}

void PageInput::schedule(const Due& due)
{
    machine_.schedule(due.time_ns, [this, due] { take(due); });
}

void PageInput::take(const Due& due)
{
    switch (due.kind) {
    case Due::Kind::key:
        machine_.key_event(due.usage, due.down);
        if (due.down) {
            repeating_ = due.usage;
            schedule({.kind = Due::Kind::repeat, .time_ns = due.time_ns + RepeatDelayNs, .generation = ++generation_});
        } else if (repeating_ == due.usage) {
            repeating_ = 0;
            ++generation_;
        }
        break;
    case Due::Kind::repeat:
        if (due.generation == generation_ && repeating_ != 0) {
            machine_.key_event(repeating_, true);
            schedule({.kind = Due::Kind::repeat, .time_ns = due.time_ns + RepeatPeriodNs, .generation = due.generation});
        }
        break;
    case Due::Kind::mouse:
        machine_.move_mouse(due.mouse);
        break;
    case Due::Kind::live_mouse:
        machine_.move_mouse(live_mice_[due.live].second);
        break;
    }
}

}  // namespace host
