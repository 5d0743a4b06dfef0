#pragma once
// The programmable interval timer (8254) as the PC wires it: three counters on one 1,193,182 Hz
// clock, programmed through 43h and read and written through 40h-42h.
//
//   counter 0  gate tied high; its output is IRQ 0, the timer interrupt, which the machine's
//              scheduler raises at each rise of the output (next_interrupt_after)
//   counter 1  gate tied high; its output requests the memory refresh, and port 61h bit 4
//              toggles with each request (programs of the time polled it for short delays)
//   counter 2  gate on port 61h bit 0; its output is port 61h bit 5 and drives the speaker
//              (speaker.h)
//
// A control byte at 43h programs the counter its top two bits select, or latches its count (RW
// 00); C0h-FEh is the read-back command, latching the count and/or the status of each counter
// whose bit (1, 2, 3 for counters 0, 1, 2) is set, bit 5 low for the count, bit 4 low for the
// status. The counters themselves are pit_counter.h's.
//
// At power-on the counters stand as the BIOS leaves them: counter 0 in mode 3 with a count of 0
// (65,536: 18.2065 interrupts a second), counter 1 in mode 2 with 18 (a refresh every 15.085
// microseconds), counter 2 in mode 3 with 0533h (its beep, 896 Hz), its gate low.

#include <array>
#include <cstdint>

#include "chips/pit_counter.h"
#include "machine/clock.h"

namespace pc {

constexpr std::uint16_t PitCounter0Port = 0x40;
constexpr std::uint16_t PitCounter1Port = 0x41;
constexpr std::uint16_t PitCounter2Port = 0x42;
constexpr std::uint16_t PitControlPort = 0x43;
constexpr std::uint32_t PitMaxReload = 65'536;  // a count of 0 counts 65,536

// The bits of port 61h (system control port B) that come from the PIT.
constexpr std::uint8_t PortBGate2Bit = 0x01;
constexpr std::uint8_t PortBRefreshBit = 0x10;
constexpr std::uint8_t PortBOut2Bit = 0x20;

class Pit {
public:
    static constexpr unsigned TimerCounter = 0;
    static constexpr unsigned RefreshCounter = 1;
    static constexpr unsigned SpeakerCounter = 2;
    static constexpr unsigned CounterCount = 3;

    void reset(Nanoseconds now_ns);
    // A byte written to 43h. Returns the counters it programmed anew, as bit n for counter n
    // (latches and read-back change no counter's counting).
    unsigned write_control(std::uint8_t value, Nanoseconds now_ns);
    void write_counter(unsigned counter, std::uint8_t value, Nanoseconds now_ns);
    std::uint8_t read_counter(unsigned counter, Nanoseconds now_ns);
    // Port 61h bit 0.
    void set_speaker_gate(bool high, Nanoseconds now_ns) { counters_[SpeakerCounter].set_gate(high, now_ns); }
    // Bits 0, 4 and 5 of a port 61h read.
    std::uint8_t port_b_bits(Nanoseconds now_ns) const;

    const PitCounter& counter(unsigned counter) const { return counters_[counter]; }
    // Counter 0's count in clocks (65,536 for 0).
    std::uint32_t reload() const { return counters_[TimerCounter].period(); }
    // Timer interrupts raised since power-on, up to and including time t.
    std::uint64_t interrupts_at(Nanoseconds t_ns) const { return counters_[TimerCounter].rises_until(t_ns); }
    // The first moment after t at which another interrupt is raised (the end of time if none).
    Nanoseconds next_interrupt_after(Nanoseconds t_ns) const { return counters_[TimerCounter].next_rise_after(t_ns); }

private:
    std::array<PitCounter, CounterCount> counters_{PitCounter{PitCounter::Loading::at_write}, PitCounter{},
                                                   PitCounter{}};
};

}  // namespace pc
