#include "chips/pit.h"

namespace pc {

namespace {

constexpr unsigned CounterSelectShift = 6;
constexpr unsigned ReadBackSelect = 3;
constexpr std::uint8_t AccessBits = 0x30;          // RW: 00 is the counter latch command
constexpr std::uint8_t ReadBackNoCountBit = 0x20;  // active low: latch the count
constexpr std::uint8_t ReadBackNoStatusBit = 0x10; // active low: latch the status
constexpr unsigned ReadBackCounterShift = 1;       // bits 1-3: counters 0-2

// The BIOS's programming at power-on (control byte, count).
constexpr std::uint8_t BiosTimerControl = 0x36;    // counter 0, low then high, mode 3
constexpr std::uint8_t BiosRefreshControl = 0x54;  // counter 1, low byte, mode 2
constexpr std::uint16_t BiosRefreshCount = 18;
constexpr std::uint8_t BiosBeepControl = 0xB6;     // counter 2, low then high, mode 3
constexpr std::uint16_t BiosBeepCount = 0x0533;

}  // namespace

void Pit::reset(Nanoseconds now_ns)
{
    counters_[TimerCounter].power_on(BiosTimerControl, 0, true, now_ns);
    counters_[RefreshCounter].power_on(BiosRefreshControl, BiosRefreshCount, true, now_ns);
    counters_[SpeakerCounter].power_on(BiosBeepControl, BiosBeepCount, false, now_ns);
}

unsigned Pit::write_control(std::uint8_t value, Nanoseconds now_ns)
{
    const unsigned select = value >> CounterSelectShift;
    if (select == ReadBackSelect) {
        for (unsigned n = 0; n < CounterCount; ++n) {
            if ((value >> (ReadBackCounterShift + n) & 1) == 0)
                continue;
            // The status is latched first, so that a read gives it before the count.
            if ((value & ReadBackNoStatusBit) == 0)
                counters_[n].latch_status(now_ns);
            if ((value & ReadBackNoCountBit) == 0)
                counters_[n].latch_count(now_ns);
        }
        return 0;
    }
    if ((value & AccessBits) == 0) {
        counters_[select].latch_count(now_ns);
        return 0;
    }
    counters_[select].write_control(value, now_ns);
    return 1u << select;
}

void Pit::write_counter(unsigned counter, std::uint8_t value, Nanoseconds now_ns)
{
    counters_[counter].write(value, now_ns);
}

std::uint8_t Pit::read_counter(unsigned counter, Nanoseconds now_ns) { return counters_[counter].read(now_ns); }

std::uint8_t Pit::port_b_bits(Nanoseconds now_ns) const
{
    const PitCounter& speaker = counters_[SpeakerCounter];
    std::uint8_t bits = 0;
    if (speaker.gate())
        bits |= PortBGate2Bit;
    if (counters_[RefreshCounter].rises_until(now_ns) % 2 != 0)
        bits |= PortBRefreshBit;
    if (speaker.output_at(now_ns))
        bits |= PortBOut2Bit;
    return bits;
}

}  // namespace pc
