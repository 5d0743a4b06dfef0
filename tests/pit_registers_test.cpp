// The timer chip at its ports: control bytes and counts written to 43h and 40h-42h, and what
// reads of 40h-42h and port 61h give at chosen moments of emulated time, on a fresh PC each.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "chips/pit.h"
#include "machine/machine.h"
#include "orbilo/dos.h"

namespace {

using pc::PitClock;

// The moment every case programs its counter: between clock edges 1000 and 1001.
const pc::Nanoseconds Written = pc::pit_clock_time(1000) + 100;
constexpr PitClock AtWrite = std::numeric_limits<PitClock>::min();

enum class Op { out, in };

// A port access at clock k of the case's counter, counted from the edge that loaded its count
// (the write itself for counter 0, which loads at once; edge 1001 for counters 1 and 2), a little
// into that clock, or right after the step before at the same clock. A read must give value in
// the bits of mask.
struct Io {
    PitClock k;
    Op op;
    std::uint16_t port;
    std::uint8_t value;
    std::uint8_t mask = 0xFF;
};

Io out(PitClock k, std::uint16_t port, std::uint8_t value) { return {k, Op::out, port, value}; }
Io in(PitClock k, std::uint16_t port, std::uint8_t value, std::uint8_t mask = 0xFF) { return {k, Op::in, port, value, mask}; }
Io set(std::uint16_t port, std::uint8_t value) { return out(AtWrite, port, value); }

struct Case {
    const char* what;
    unsigned clock_of;         // the counter whose clock the moments count
    std::vector<Io> program;   // done before each probe
    std::vector<std::vector<Io>> probes;
};

pc::Nanoseconds moment(unsigned counter, PitClock k)
{
    if (k == AtWrite)
        return Written;
    constexpr pc::Nanoseconds IntoTheClock = 400;
    return (counter == 0 ? Written + pc::pit_clock_time(k) : pc::pit_clock_time(1001 + k)) + IntoTheClock;
}

// Port 61h: bit 4 the refresh toggle, bit 5 counter 2's output.
constexpr std::uint16_t PortB = 0x61;
constexpr std::uint8_t Refresh = 0x10;
constexpr std::uint8_t Out2 = 0x20;

TEST(PitRegisters, ReadsAtEachMomentGiveWhatTheChipGives)
{
    const std::vector<Case> cases = {
        {"mode 0: OUT low until the count runs out, then high; the count runs on through 0",
         2,
         {set(PortB, 0x01), set(0x43, 0xB0), set(0x42, 0x04), set(0x42, 0x00)},
         {{out(-1, 0x43, 0xC8), in(-1, 0x42, 0x70), in(-1, 0x42, 0x04), in(-1, 0x42, 0x00)},  // not loaded yet
          {out(0, 0x43, 0xC8), in(0, 0x42, 0x30), in(0, 0x42, 0x04), in(0, 0x42, 0x00)},
          {out(3, 0x43, 0xC8), in(3, 0x42, 0x30), in(3, 0x42, 0x01), in(3, 0x42, 0x00)},
          {out(4, 0x43, 0xC8), in(4, 0x42, 0xB0), in(4, 0x42, 0x00), in(4, 0x42, 0x00)},
          {out(5, 0x43, 0xC8), in(5, 0x42, 0xB0), in(5, 0x42, 0xFF), in(5, 0x42, 0xFF)},
          {in(3, PortB, 0x00, Out2)},
          {in(4, PortB, Out2, Out2)},
          {in(900, PortB, Out2, Out2)},
          // The first byte of a new count stops the count; the second loads it on the next edge.
          {out(2, 0x42, 0x08), in(5, PortB, 0x00, Out2), out(5, 0x43, 0x80), in(5, 0x42, 0x02), in(5, 0x42, 0x00)},
          {out(2, 0x42, 0x08), out(4, 0x42, 0x00), in(12, PortB, 0x00, Out2)},
          {out(2, 0x42, 0x08), out(4, 0x42, 0x00), in(13, PortB, Out2, Out2)}}},
        {"mode 0: a low gate holds the count and OUT; counting goes on from the edge after it rises",
         2,
         {set(PortB, 0x01), set(0x43, 0xB0), set(0x42, 0x0A), set(0x42, 0x00), out(3, PortB, 0x00)},
         {{out(6, 0x43, 0x80), in(6, 0x42, 0x07), in(6, 0x42, 0x00)},
          {in(12, PortB, 0x00, Out2)},
          {out(8, PortB, 0x01), out(8, 0x43, 0x80), in(8, 0x42, 0x07), in(8, 0x42, 0x00)},
          {out(8, PortB, 0x01), out(9, 0x43, 0x80), in(9, 0x42, 0x06), in(9, 0x42, 0x00)},
          {out(8, PortB, 0x01), in(14, PortB, 0x00, Out2)},
          {out(8, PortB, 0x01), in(15, PortB, Out2, Out2)}}},
        {"mode 0 in BCD on counter 0: the count runs down in decimal, and 0 counts 10,000",
         0,
         {set(0x43, 0x31), set(0x40, 0x00), set(0x40, 0x00)},
         {{out(0, 0x43, 0xC2), in(0, 0x40, 0x31), in(0, 0x40, 0x00), in(0, 0x40, 0x00)},
          {out(1, 0x43, 0xC2), in(1, 0x40, 0x31), in(1, 0x40, 0x99), in(1, 0x40, 0x99)},
          {out(9999, 0x43, 0xC2), in(9999, 0x40, 0x31), in(9999, 0x40, 0x01), in(9999, 0x40, 0x00)},
          {out(10000, 0x43, 0xC2), in(10000, 0x40, 0xB1), in(10000, 0x40, 0x00), in(10000, 0x40, 0x00)},
          {out(10001, 0x43, 0xC2), in(10001, 0x40, 0xB1), in(10001, 0x40, 0x99), in(10001, 0x40, 0x99)}}},
        {"mode 1: a rising gate starts N low clocks from the next edge; another restarts them",
         2,
         {set(PortB, 0x00), set(0x43, 0xB2), set(0x42, 0x05), set(0x42, 0x00), out(10, PortB, 0x01)},
         {{in(10, PortB, Out2, Out2)},
          {in(11, PortB, 0x00, Out2)},
          {out(12, 0x43, 0x80), in(12, 0x42, 0x04), in(12, 0x42, 0x00)},
          {in(15, PortB, 0x00, Out2)},
          {in(16, PortB, Out2, Out2)},
          {out(13, PortB, 0x00), out(13, PortB, 0x01), in(13, PortB, 0x00, Out2)},  // retriggered: still low
          {out(13, PortB, 0x00), out(13, PortB, 0x01), in(18, PortB, 0x00, Out2)},
          {out(13, PortB, 0x00), out(13, PortB, 0x01), in(19, PortB, Out2, Out2)},
          // A count written during the one-shot leaves it be; the next trigger takes it.
          {out(12, 0x42, 0x03), out(12, 0x42, 0x00), in(14, PortB, 0x00, Out2), in(16, PortB, Out2, Out2)},
          {out(12, 0x42, 0x03), out(12, 0x42, 0x00), out(20, PortB, 0x00), out(20, PortB, 0x01), in(23, PortB, 0x00, Out2)},
          {out(12, 0x42, 0x03), out(12, 0x42, 0x00), out(20, PortB, 0x00), out(20, PortB, 0x01), in(24, PortB, Out2, Out2)}}},
        {"modes 2 and 3: a low gate holds OUT high; a rising one starts the count again from N",
         2,
         {set(PortB, 0x01), set(0x43, 0xB4), set(0x42, 0x05), set(0x42, 0x00), out(2, PortB, 0x00)},
         {{in(4, PortB, Out2, Out2)},
          {out(7, PortB, 0x01), out(8, 0x43, 0x80), in(8, 0x42, 0x05), in(8, 0x42, 0x00)},
          {out(7, PortB, 0x01), in(11, PortB, Out2, Out2)},
          {out(7, PortB, 0x01), in(12, PortB, 0x00, Out2)},
          {out(7, PortB, 0x01), in(13, PortB, Out2, Out2)}}},
        {"... and in mode 3 a low gate ends a low half at once",
         2,
         {set(PortB, 0x01), set(0x43, 0xB6), set(0x42, 0x0A), set(0x42, 0x00)},
         {{in(6, PortB, 0x00, Out2)},
          {out(6, PortB, 0x00), in(6, PortB, Out2, Out2)},
          {out(6, PortB, 0x00), out(7, PortB, 0x01), in(12, PortB, Out2, Out2)},
          {out(6, PortB, 0x00), out(7, PortB, 0x01), in(13, PortB, 0x00, Out2)}}},
        {"mode 6 on counter 0 is mode 2: low one clock in N; the status keeps the mode bits as written",
         0,
         {set(0x43, 0x3C), set(0x40, 0x05), set(0x40, 0x00)},
         {{out(3, 0x43, 0xE2), in(3, 0x40, 0xBC)},
          {out(4, 0x43, 0xE2), in(4, 0x40, 0x3C)},
          {out(5, 0x43, 0xE2), in(5, 0x40, 0xBC)},
          {out(9, 0x43, 0xE2), in(9, 0x40, 0x3C)},
          {out(4, 0x43, 0x00), in(4, 0x40, 0x01), in(4, 0x40, 0x00)},
          {out(5, 0x43, 0x00), in(5, 0x40, 0x05), in(5, 0x40, 0x00)}}},
        {"mode 3, odd count: N, N-1, N-3 ... in the high half, N, N-3 ... in the low one",
         2,
         {set(PortB, 0x01), set(0x43, 0xB6), set(0x42, 0x05), set(0x42, 0x00)},
         {{out(0, 0x43, 0xC8), in(0, 0x42, 0xB6), in(0, 0x42, 0x05), in(0, 0x42, 0x00)},
          {out(1, 0x43, 0xC8), in(1, 0x42, 0xB6), in(1, 0x42, 0x04), in(1, 0x42, 0x00)},
          {out(2, 0x43, 0xC8), in(2, 0x42, 0xB6), in(2, 0x42, 0x02), in(2, 0x42, 0x00)},
          {out(3, 0x43, 0xC8), in(3, 0x42, 0x36), in(3, 0x42, 0x05), in(3, 0x42, 0x00)},
          {out(4, 0x43, 0xC8), in(4, 0x42, 0x36), in(4, 0x42, 0x02), in(4, 0x42, 0x00)},
          {out(5, 0x43, 0xC8), in(5, 0x42, 0xB6), in(5, 0x42, 0x05), in(5, 0x42, 0x00)}}},
        {"mode 3: a count written in the high half takes over as it ends, its wave begun low",
         2,
         {set(PortB, 0x01), set(0x43, 0xB6), set(0x42, 0x0A), set(0x42, 0x00), out(2, 0x42, 0x06), out(2, 0x42, 0x00)},
         {{out(4, 0x43, 0xC8), in(4, 0x42, 0xF6), in(4, 0x42, 0x02), in(4, 0x42, 0x00)},
          {out(5, 0x43, 0xC8), in(5, 0x42, 0x36), in(5, 0x42, 0x06), in(5, 0x42, 0x00)},
          {out(7, 0x43, 0xC8), in(7, 0x42, 0x36), in(7, 0x42, 0x02), in(7, 0x42, 0x00)},
          {out(8, 0x43, 0xC8), in(8, 0x42, 0xB6), in(8, 0x42, 0x06), in(8, 0x42, 0x00)},
          {in(10, PortB, Out2, Out2)},
          {in(11, PortB, 0x00, Out2)},
          {in(14, PortB, Out2, Out2)}}},
        {"mode 3: a count written in the low half takes over at the end of the period",
         2,
         {set(PortB, 0x01), set(0x43, 0xB6), set(0x42, 0x0A), set(0x42, 0x00), out(6, 0x42, 0x06), out(6, 0x42, 0x00)},
         {{out(9, 0x43, 0xC8), in(9, 0x42, 0x76), in(9, 0x42, 0x02), in(9, 0x42, 0x00)},
          {out(10, 0x43, 0xC8), in(10, 0x42, 0xB6), in(10, 0x42, 0x06), in(10, 0x42, 0x00)},
          {in(12, PortB, Out2, Out2)},
          {in(13, PortB, 0x00, Out2)},
          {in(16, PortB, Out2, Out2)}}},
        {"mode 4: one low clock, N clocks after the count is loaded",
         2,
         {set(PortB, 0x01), set(0x43, 0xB8), set(0x42, 0x03), set(0x42, 0x00)},
         {{in(2, PortB, Out2, Out2)},
          {in(3, PortB, 0x00, Out2)},
          {in(4, PortB, Out2, Out2)},
          {in(500, PortB, Out2, Out2)},
          // A low gate holds the count.
          {out(1, PortB, 0x00), out(5, PortB, 0x01), in(6, PortB, Out2, Out2)},
          {out(1, PortB, 0x00), out(5, PortB, 0x01), in(7, PortB, 0x00, Out2)},
          {out(1, PortB, 0x00), out(5, PortB, 0x01), in(8, PortB, Out2, Out2)}}},
        {"mode 5: the same strobe, N clocks after a rising gate",
         2,
         {set(PortB, 0x00), set(0x43, 0xBA), set(0x42, 0x03), set(0x42, 0x00)},
         {{in(8, PortB, Out2, Out2)},
          {out(5, PortB, 0x01), in(8, PortB, Out2, Out2)},
          {out(5, PortB, 0x01), in(9, PortB, 0x00, Out2)},
          {out(5, PortB, 0x01), in(10, PortB, Out2, Out2)},
          // A rising gate while it counts starts the N clocks again.
          {out(5, PortB, 0x01), out(7, PortB, 0x00), out(7, PortB, 0x01), in(9, PortB, Out2, Out2)},
          {out(5, PortB, 0x01), out(7, PortB, 0x00), out(7, PortB, 0x01), in(11, PortB, 0x00, Out2)}}},
        {"a control byte stops the counter: NULL COUNT until a count is written and loaded",
         2,
         {set(PortB, 0x01), set(0x43, 0xB4)},
         {{out(0, 0x43, 0xE8), in(0, 0x42, 0xF4)},
          {out(2, 0x42, 0x0A), out(2, 0x42, 0x00), out(2, 0x43, 0xE8), in(2, 0x42, 0xF4)},
          {out(2, 0x42, 0x0A), out(2, 0x42, 0x00), out(3, 0x43, 0xE8), in(3, 0x42, 0xB4)},
          {out(2, 0x43, 0xB0), out(2, 0x43, 0xE8), in(2, 0x42, 0x70)}}},  // mode 0: OUT low at once
        {"a count written while mode 2 runs waits for the end of the period: NULL COUNT until then",
         2,
         {set(PortB, 0x01), set(0x43, 0xB4), set(0x42, 0x0A), set(0x42, 0x00), out(3, 0x42, 0x04), out(3, 0x42, 0x00)},
         {{out(9, 0x43, 0xC8), in(9, 0x42, 0x74), in(9, 0x42, 0x01), in(9, 0x42, 0x00)},
          {out(10, 0x43, 0xC8), in(10, 0x42, 0xB4), in(10, 0x42, 0x04), in(10, 0x42, 0x00)},
          {in(13, PortB, 0x00, Out2)}}},
        {"low byte only, high byte only: one read a count, and the latch goes with it",
         2,
         {set(PortB, 0x01), set(0x43, 0x94), set(0x42, 0x40)},
         {{out(4, 0x43, 0x80), in(4, 0x42, 0x3C), in(4, 0x42, 0x3B)},
          {out(16, 0x43, 0xA4), out(16, 0x42, 0x02), out(20, 0x43, 0x80), in(20, 0x42, 0x01)}}},
        {"each counter has its own read and write flip-flops, and reads and writes may interleave",
         2,
         {set(PortB, 0x01), set(0x43, 0xB4), set(0x42, 0x34), set(0x42, 0x12), set(0x43, 0x74), set(0x41, 0x00),
          set(0x41, 0x10)},
         {{out(0x34, 0x43, 0xDC), in(0x34, 0x41, 0xCC), in(0x34, 0x42, 0x00), in(0x34, 0x41, 0x0F), in(0x34, 0x42, 0x12)},
          {out(0x34, 0x43, 0xCC), in(0x50, 0x41, 0xB4), in(0x50, 0x42, 0xB4), in(0x50, 0x41, 0xCC), in(0x50, 0x42, 0x00),
           in(0x50, 0x41, 0x0F), in(0x50, 0x42, 0x12)},
          {out(0x34, 0x43, 0x80), in(0x34, 0x42, 0x00), out(0x34, 0x42, 0x78), in(0x34, 0x42, 0x12),
           out(0x34, 0x42, 0x56), out(0x1240, 0x43, 0x80), in(0x1240, 0x42, 0x6C), in(0x1240, 0x42, 0x56)}}},  // 5678h from 1234h on
        {"a second latch before the first is read changes nothing; a control byte drops it",
         2,
         {set(PortB, 0x01), set(0x43, 0xB4), set(0x42, 0x00), set(0x42, 0x01)},
         {{out(0x10, 0x43, 0x80), out(0x20, 0x43, 0x80), in(0x20, 0x42, 0xF0), in(0x20, 0x42, 0x00)},
          {out(0x10, 0x43, 0x80), out(0x20, 0x43, 0xB4), out(0x20, 0x43, 0xE8), in(0x20, 0x42, 0xF4)}}},
        {"port 61h bit 4 toggles with each refresh request: every 18 clocks, as the BIOS set counter 1",
         1,
         {},
         {{in(6, PortB, Refresh, Refresh)}, {in(7, PortB, 0x00, Refresh)}, {in(24, PortB, 0x00, Refresh)},
          {in(25, PortB, Refresh, Refresh)}}},
        {"... and at counter 1's new rate once a program sets one",
         1,
         {set(0x43, 0x54), set(0x41, 36)},
         {{in(35, PortB, Refresh, Refresh)}, {in(36, PortB, 0x00, Refresh)}, {in(71, PortB, 0x00, Refresh)},
          {in(72, PortB, Refresh, Refresh)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (std::size_t p = 0; p < c.probes.size(); ++p) {
            SCOPED_TRACE(testing::Message() << "probe " << p);
            pc::Machine machine;
            pc::MachineBinding binding(machine);
            std::vector<Io> steps = c.program;
            steps.insert(steps.end(), c.probes[p].begin(), c.probes[p].end());
            PitClock at = AtWrite;
            for (const Io& io : steps) {
                // Steps at one clock follow one another (a read takes the ISA bus a microsecond).
                const pc::Nanoseconds t = moment(c.clock_of, io.k);
                if (io.k != at) {
                    ASSERT_LE(machine.now(), t) << "clock " << io.k << ": the steps before took too long";
                }
                at = io.k;
                machine.wait_until(t);
                if (io.op == Op::out) {
                    outp(io.port, io.value);
                } else {
                    EXPECT_EQ(inp(io.port) & io.mask, io.value)
                        << "clock " << io.k << ", port " << std::hex << io.port;
                }
            }
        }
    }
}

// Counter 0's output rises are the timer interrupts: in each mode, when they come.
TEST(PitRegisters, TheTimerInterruptsAreTheRisesOfCounterZerosOutput)
{
    struct Rises {
        const char* what;
        std::uint8_t control;
        std::uint16_t count;
        std::vector<PitClock> rises;  // the first few, in clocks from the write; -1: no more
    };
    const std::vector<Rises> cases = {
        {"mode 2: at the end of each period", 0x34, 5, {5, 10, 15}},
        {"mode 3: likewise, an odd count included", 0x36, 7, {7, 14, 21}},
        {"mode 3 in BCD, 0 counting 10,000", 0x37, 0, {10'000, 20'000}},
        {"mode 0: once, when the count runs out", 0x30, 5, {5, -1}},
        {"mode 4: once, as the strobe ends", 0x38, 5, {6, -1}},
        {"mode 1: never, the gate being tied high", 0x32, 5, {-1}},
        {"mode 5: never, likewise", 0x3A, 5, {-1}},
    };
    for (const Rises& c : cases) {
        SCOPED_TRACE(c.what);
        pc::Machine machine;
        pc::MachineBinding binding(machine);
        machine.wait_until(Written);
        const std::uint64_t before = machine.pit().interrupts_at(Written);
        outp(0x43, c.control);
        outp(0x40, static_cast<std::uint8_t>(c.count));
        outp(0x40, static_cast<std::uint8_t>(c.count >> 8));
        pc::Nanoseconds t = Written;
        std::uint64_t raised = before;
        for (const PitClock rise : c.rises) {
            const pc::Nanoseconds next = machine.pit().next_interrupt_after(t);
            if (rise < 0) {
                EXPECT_EQ(next, std::numeric_limits<pc::Nanoseconds>::max());
                break;
            }
            EXPECT_EQ(next, Written + pc::pit_clock_time(rise));
            EXPECT_EQ(machine.pit().interrupts_at(next - 1), raised);
            EXPECT_EQ(machine.pit().interrupts_at(next), ++raised);
            t = next;
        }
    }
}

TEST(PitRegisters, ANewCountForCounterZeroWithoutAControlByteTakesOverAtThePeriodsEnd)
{
    pc::Machine machine;
    pc::MachineBinding binding(machine);
    machine.wait_until(Written);
    outp(0x43, 0x34);  // mode 2, 100 clocks
    outp(0x40, 100);
    outp(0x40, 0);
    machine.wait_until(Written + pc::pit_clock_time(30));
    outp(0x40, 50);
    outp(0x40, 0);
    const pc::Nanoseconds first = machine.pit().next_interrupt_after(machine.now());
    EXPECT_EQ(first, Written + pc::pit_clock_time(100));
    EXPECT_EQ(machine.pit().next_interrupt_after(first), Written + pc::pit_clock_time(150));
    // A control byte alone stops the counter, and the interrupts with it.
    outp(0x43, 0x34);
    EXPECT_EQ(machine.pit().next_interrupt_after(machine.now()), std::numeric_limits<pc::Nanoseconds>::max());
}

}  // namespace
