#pragma once
// The PC speaker: counter 2 of the timer (ports 42h and 43h) and the two bits of system control
// port B (61h) that drive it. Bit 0 is counter 2's gate; bit 1 lets its output through to the
// speaker. The speaker's input is high while bit 1 is set and counter 2's output is high, so a
// program may play a tone (counter 2 in mode 3, both bits set) or move the cone itself (bit 1
// toggled, with the gate low, which holds a mode 3 output high). Port 61h reads give bit 5 as
// counter 2's output and bit 4 toggling with each memory refresh (every 15.085 microseconds, from
// counter 1 at the BIOS's count of 18), as on an AT.
//
// The speaker's level is a function of emulated time. For the front ends that turn it into sound
// (speaker_audio.h), the speaker keeps a log of its states, each from the moment a port write
// made it: only while a reader is attached, and only as far back as the slowest reader still
// needs, so a program that makes no sound, or a run with no reader, costs nothing.

#include <cstdint>
#include <vector>

#include "chips/pit_counter.h"
#include "machine/clock.h"

namespace pc {

constexpr std::uint16_t PitCounter2Port = 0x42;
constexpr std::uint8_t PortBGate2Bit = 0x01;
constexpr std::uint8_t PortBSpeakerDataBit = 0x02;
constexpr std::uint8_t PortBRefreshBit = 0x10;
constexpr std::uint8_t PortBOut2Bit = 0x20;
constexpr std::uint32_t RefreshCountClocks = 18;  // counter 1 as the BIOS programs it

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

    void reset(Nanoseconds now_ns);
    // A control byte written to 43h: those for counter 2, and the read-back command.
    void write_timer_control(std::uint8_t control, Nanoseconds now_ns);
    void write_counter(std::uint8_t value, Nanoseconds now_ns);
    std::uint8_t read_counter(Nanoseconds now_ns);
    // Port 61h: bits 0 and 1 are the speaker's; the rest are another device's.
    void write_port_b(std::uint8_t value, Nanoseconds now_ns);
    // Bits 0, 1, 4 and 5 of a port 61h read.
    std::uint8_t port_b_bits(Nanoseconds now_ns) const;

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

    SpeakerState state_;
    // States oldest_ .. newest_ from log_[log_begin_] on, while a reader is attached.
    std::vector<SpeakerState> log_;
    std::size_t log_begin_ = 0;
    std::uint64_t oldest_ = 0;
    std::uint64_t newest_ = 0;
    std::vector<std::uint64_t> readers_;  // each reader's oldest needed state; ~0 a free slot
};

}  // namespace pc
