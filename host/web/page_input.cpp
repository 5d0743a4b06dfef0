#include "page_input.h"

#include <emscripten.h>

#include <cstdlib>

#include "bios/bios_keys.h"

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

// The list the page kept, five numbers an event: 0 (a key), ns, usage, down (0 or 1), 0; or 1 (the
// mouse), ns, x, y, buttons. A malloc'd array of doubles, or null when there are none.
EM_JS(double*, js_page_input, (int* count), {
    const events = Module.orbiloPage && Module.orbiloPage.input;
    HEAP32[count >> 2] = 0;
    if (!events || events.length === 0)
        return 0;
    const copy = _malloc(events.length * 5 * 8);
    events.forEach((event, i) => {
        const at = (copy >> 3) + 5 * i;
        const key = event.usage !== undefined;
        HEAPF64[at] = key ? 0 : 1;
        HEAPF64[at + 1] = event.ns;
        HEAPF64[at + 2] = key ? event.usage : event.x;
        HEAPF64[at + 3] = key ? (event.down ? 1 : 0) : event.y;
        HEAPF64[at + 4] = key ? 0 : event.buttons;
    });
    HEAP32[count >> 2] = events.length;
    return copy;
});

constexpr pc::Nanoseconds EventStepNs = 1'000'000;
// The AT keyboard's power-on typematic: 500 ms, then 10.9 a second. Each repeat falls on an odd
// nanosecond, never on the whole milliseconds events go in at, so a repeat and a release can
// never share a moment (whose order would then depend on which was scheduled first).
constexpr pc::Nanoseconds RepeatDelayNs = 500'000'001;
constexpr pc::Nanoseconds RepeatPeriodNs = 91'743'118;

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

void PageInput::replay()
{
    int count = 0;
    double* events = js_page_input(&count);
    if (events == nullptr)
        return;
    for (int i = 0; i < count; ++i) {
        const double* event = events + 5 * i;
        const auto at = static_cast<pc::Nanoseconds>(event[1]);
        if (event[0] == 0)
            enter_key(at, static_cast<int>(event[2]), event[3] != 0);
        else
            enter_mouse(at, {static_cast<int>(event[2]), static_cast<int>(event[3]),
                             static_cast<std::uint8_t>(static_cast<int>(event[4]) & 7)});
    }
    std::free(events);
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
