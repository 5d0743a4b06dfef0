#pragma once
// The page's keyboard and mouse as the machine gets them: each key down and up (by its USB usage,
// through the one key table of bios_keys.h) and each change of the pointer, at an emulated moment
// the page keeps, so that a later run (a seek, a link) puts the very same events in at the very
// same moments with the same call.
//
// A live event goes in at the next whole millisecond after the moment the machine stands at (the
// page's calls come while the machine waits between frames; the moment is always ahead of it). A
// move within the same millisecond as the last, with the same buttons, only moves that event's
// position: moves are kept one a frame at most.
//
// Typematic is the keyboard's, as an AT keyboard's power-on setting had it: the last key pressed
// sends its make code again 500 ms after it went down, then 10.9 times a second, until it comes
// up or another key goes down. The browser's own repeats are not taken, so what a held key sends
// depends on its down and up alone and a replay of them repeats it the same.

#include <cstdint>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "machine/machine.h"

namespace host {

class PageInput {
public:
    explicit PageInput(pc::Machine& machine) : machine_(machine) {}

    // Live: the emulated moment, in ns, at which the event will go in (-1: no such key). Each is
    // told to the page too (Module.orbiloPage.recorded), which keeps it for the next run.
    pc::Nanoseconds key_event(int usage, bool down);
    pc::Nanoseconds mouse(const pc::MouseInput& input);

    // The same call for live and replayed events (page_replay.h reads the page's list).
    void enter_key(pc::Nanoseconds time_ns, int usage, bool down);
    void enter_mouse(pc::Nanoseconds time_ns, const pc::MouseInput& input);

private:
    // What falls due at a moment: one kind of action for all, which keeps the module small.
    struct Due {
        enum class Kind : std::uint8_t { key, mouse, live_mouse, repeat } kind;
        pc::Nanoseconds time_ns;
        int usage = 0;       // key, repeat
        bool down = false;   // key
        std::uint64_t generation = 0;  // repeat
        pc::MouseInput mouse;          // mouse
        std::size_t live = 0;          // live_mouse: its place in live_mice_
    };

    pc::Nanoseconds next_moment() const;
    void schedule(const Due& due);
    void take(const Due& due);

    pc::Machine& machine_;
    int repeating_ = 0;              // the key the keyboard repeats (0: none)
    std::uint64_t generation_ = 0;   // moves on whenever the repeating key changes or stops
    // The pointer's live changes, each as the last move of its step left it.
    std::vector<std::pair<pc::Nanoseconds, pc::MouseInput>> live_mice_;
    std::optional<pc::MouseInput> pointer_;  // the pointer as the last live event left it
};

}  // namespace host
