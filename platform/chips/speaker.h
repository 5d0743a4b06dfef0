#pragma once
// The PC speaker: fed by counter 2 of the timer (pit.h), whose gate is port 61h bit 0, through
// bit 1 of the same port, which lets counter 2's output through to the speaker. The speaker's
// input is high while bit 1 is set and counter 2's output is high, so a program may play a tone
// (counter 2 in mode 3, both bits set) or move the cone itself (bit 1 toggled, with the gate low,
// which holds a mode 3 output high).
//
// The speaker's level is a function of emulated time. For the front ends that turn it into sound
// (speaker_audio.h), the speaker keeps a log of its states, each from the moment a port write
// made it: only while a reader is attached, and only as far back as the slowest reader still
// needs, so a program that makes no sound, or a run with no reader, costs nothing.

#include <cstdint>
#include <vector>

#include "chips/pit.h"
#include "machine/clock.h"

namespace pc {

constexpr std::uint8_t PortBSpeakerDataBit = 0x02;

// The speaker's state from a moment on, until the next one.
struct SpeakerState {
    Nanoseconds from_ns = 0;
    PitCounter counter;
    bool data = false;  // port 61h bit 1
    bool level_at(Nanoseconds t_ns) const { return data && counter.output_at(t_ns); }
};

class Speaker {
public:
    using Reader = int;

    explicit Speaker(const Pit& pit) : pit_(pit) {}

    void reset(Nanoseconds now_ns);
    // Counter 2 was programmed or given a count at now: the speaker follows it from then.
    void follow_counter(Nanoseconds now_ns);
    // Port 61h, after the PIT has taken bit 0 (the gate): bit 1 is the speaker's data.
    void write_port_b(std::uint8_t value, Nanoseconds now_ns);
    // Bit 1 of a port 61h read.
    std::uint8_t port_b_bits() const { return state_.data ? PortBSpeakerDataBit : 0; }

    const PitCounter& counter() const { return state_.counter; }
    bool data() const { return state_.data; }
    bool level_at(Nanoseconds t_ns) const { return state_.level_at(t_ns); }

    // The log. A reader starts at the state in force now; states are numbered from power-on.
    Reader add_reader();
    void remove_reader(Reader reader);
    std::uint64_t newest_state() const { return newest_; }
    const SpeakerState& state(std::uint64_t number) const;
    // The reader needs no state before number from now on.
    void release(Reader reader, std::uint64_t number);

private:
    void note_change(Nanoseconds now_ns);
    void trim();

    const Pit& pit_;
    SpeakerState state_;
    // States oldest_ .. newest_ from log_[log_begin_] on, while a reader is attached.
    std::vector<SpeakerState> log_;
    std::size_t log_begin_ = 0;
    std::uint64_t oldest_ = 0;
    std::uint64_t newest_ = 0;
    std::vector<std::uint64_t> readers_;  // each reader's oldest needed state; ~0 a free slot
};

}  // namespace pc
