#pragma once
// Busy-wait detection, in one place. The ported code waits as DOS code did, by polling: the BIOS
// tick count, input status 1 (3DAh), the keyboard. The machine makes such a wait cheap: when a
// poll is a spin it moves the clock on to the moment the value next changes (virtual time) or
// sleeps until then (real time).
//
// A poll is a spin when the call into the machine just before it was the same register's poll
// and the program has touched no memory since. Per register:
//   tick count    from the third repeat on: a loop's first re-read comes a microsecond after its
//                 first read and sees the same count, so a wait for 0 ticks ends at once instead
//                 of at the next tick, and a program that reads the count two or three times in
//                 a row (to compare, or a word at a time) is not waiting; and not right after a poll that saw the count
//                 change, which is the first read of a new wait (a Time_Delay straight after another), not a spin, or
//                 each such wait would be one tick too long.
//   input status  at once, but not right after a poll that saw it change.
//   key test      after KeySpinsBeforeWaiting of them with no key: key tests with nothing in
//                 between are also how a driver checks for ESC at test points that follow each
//                 other, and only a longer run of them is a wait.
//
// Each poll is a begin call (which says whether to wait for the next change first) and an end
// call. Every other call into the machine is noted with note_call.

#include <cstdint>

#include "orbilo/memory_bus.h"

namespace pc {

class SpinWatch {
public:
    static constexpr int KeySpinsBeforeWaiting = 8;
    // Reads of the tick count in a row that see it as it stands: a program may read it two or
    // three times in a row (a word at a time, or to check it) without that being a wait.
    static constexpr int TickReadsBeforeWaiting = 3;

    explicit SpinWatch(MemoryBus& memory) : memory_(memory) {}
    // Nothing seen yet.
    void reset()
    {
        calls_ = 0;
        tick_ = Watch{0x01};
        status_ = Watch{0x02};
        key_ = Watch{0x04};
        tick_repeats_ = 0;
        tick_saw_change_ = false;
        tick_last_ = 0;
        status_last_ = 0;
        status_saw_change_ = false;
        key_spins_ = 0;
    }
    SpinWatch(const SpinWatch&) = delete;
    SpinWatch& operator=(const SpinWatch&) = delete;

    // Every call of the program into the machine, polls included.
    void note_call() { ++calls_; }
    void note_calls(unsigned count) { calls_ += count; }
    std::uint64_t calls() const { return calls_; }

    bool tick_poll_waits()
    {
        if (!spinning(tick_)) {
            tick_repeats_ = 0;
            return false;
        }
        if (tick_repeats_ < TickReadsBeforeWaiting - 1) {
            ++tick_repeats_;  // the first re-reads see the count as it stands
            return false;
        }
        return !tick_saw_change_;
    }
    void tick_polled(std::uint32_t value)
    {
        tick_saw_change_ = tick_repeats_ > 0 && value != tick_last_;
        tick_last_ = value;
        end_poll(tick_);
    }

    // Not right after a poll that saw the status change: a loop that reads it twice a round (the
    // display-enable bit in its condition, the retrace bit in its body) sees the new value with
    // both reads, a microsecond apart as on the card, or it would sleep past a retrace that only
    // one of them looks for.
    bool status_poll_waits() const { return spinning(status_) && !status_saw_change_; }
    // What the last poll of input status saw, and whether this poll comes straight after it with
    // no other call into the machine (a poll loop, whether or not it works in memory between).
    std::uint8_t last_status() const { return status_last_; }
    bool status_poll_follows_a_poll() const { return calls_ == status_.calls_after + 1; }
    void status_polled(std::uint8_t value)
    {
        status_saw_change_ = value != status_last_;
        status_last_ = value;
        end_poll(status_);
    }

    bool key_test_waits(bool keyboard_empty)
    {
        if (!spinning(key_)) {
            key_spins_ = 0;
            return false;
        }
        return keyboard_empty && ++key_spins_ >= KeySpinsBeforeWaiting;
    }
    void key_tested() { end_poll(key_); }

private:
    // One polled register: the calls made up to its last poll, and its bit in the memory's
    // touched flags.
    struct Watch {
        std::uint8_t bit;
        std::uint64_t calls_after = ~std::uint64_t{0};
    };

    bool spinning(const Watch& watch) const
    {
        return calls_ == watch.calls_after + 1 && !memory_.touched_since(watch.bit);
    }
    void end_poll(Watch& watch)
    {
        watch.calls_after = calls_;
        memory_.clear_touched(watch.bit);
    }

    MemoryBus& memory_;
    std::uint64_t calls_ = 0;
    Watch tick_{0x01};
    Watch status_{0x02};
    Watch key_{0x04};
    int tick_repeats_ = 0;  // tick polls in a row before this one
    bool tick_saw_change_ = false;
    std::uint32_t tick_last_ = 0;
    std::uint8_t status_last_ = 0;
    bool status_saw_change_ = false;
    int key_spins_ = 0;
};

}  // namespace pc
