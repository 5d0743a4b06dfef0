// Tick timing: Time_Delay on the BIOS count, Timer_Query, and Timer_Program's PIT writes.

#include "orbilo/libs.h"
#include "machine_fixture.h"

namespace {

// The program's own work between two timing calls: a memory access. Without one, the machine
// takes the second call's reading for the next turn of a busy loop and moves on to the next tick.
void other_work() { static_cast<void>(static_cast<unsigned char>(MK_FP<unsigned char>(0x0050, 0x0000)[0])); }

using TickTiming = MachineTest;

TEST_F(TickTiming, TimeDelayOfNoClicksReturnsAtOnce)
{
    for (const std::int16_t clicks : {std::int16_t{0}, std::int16_t{-5}, std::int16_t{INT16_MIN}}) {
        SCOPED_TRACE(clicks);
        other_work();
        const pc::Nanoseconds before = machine.now();
        const std::uint32_t ticks = machine.tick_count();
        Time_Delay(clicks);
        EXPECT_LE(machine.now() - before, pc::ns_from_us(2));  // the start reading and one test
        EXPECT_EQ(machine.tick_count(), ticks);
    }
}

TEST_F(TickTiming, TimeDelayOfOneReturnsAtTheNextTick)
{
    machine.delay_ms(7);  // somewhere inside a tick
    const pc::Nanoseconds next_tick = machine.pit().next_interrupt_after(machine.now());
    const std::uint32_t ticks = machine.tick_count();
    Time_Delay(1);
    EXPECT_EQ(machine.tick_count(), ticks + 1);
    EXPECT_GE(machine.now(), next_tick);
    EXPECT_LE(machine.now() - next_tick, pc::ns_from_us(2));
}

TEST_F(TickTiming, TimeDelayCountsWholeTicksAndTimerQueryReadsTheCount)
{
    Time_Delay(1);  // start on a tick
    other_work();
    const pc::Nanoseconds start = machine.now();
    const std::int32_t ticks = Timer_Query();
    EXPECT_EQ(ticks, static_cast<std::int32_t>(machine.tick_count()));
    other_work();
    Time_Delay(10);
    other_work();
    EXPECT_EQ(Timer_Query(), ticks + 10);
    EXPECT_NEAR(static_cast<double>(machine.now() - start), 10.0 * BiosTickNs, 5'000.0);
}

TEST_F(TickTiming, TimerProgramWritesTheControlByteThenTheReloadValue)
{
    machine.start_port_log();
    Timer_Program(0x40, 0x1234);
    const std::vector<pc::PortAccess> expected = {{0x43, 0x3C, true}, {0x40, 0x34, true}, {0x40, 0x12, true}};
    EXPECT_EQ(machine.port_log(), expected);
    EXPECT_EQ(machine.pit().reload(), 0x1234u);
}

TEST_F(TickTiming, ReprogrammedRateChangesTheTickLengthUntilTheBiosRateReturns)
{
    Timer_Program(0x40, 0x1234);  // 1,193,182 / 4,660: about 256 ticks a second
    Time_Delay(1);
    other_work();
    pc::Nanoseconds start = machine.now();
    Time_Delay(100);
    EXPECT_NEAR(static_cast<double>(machine.now() - start), 100.0 * 4660 * 1e9 / 1'193'182, 5'000.0);

    Timer_Program(0x40, 0);  // 0 counts 65,536: the BIOS's own rate
    EXPECT_EQ(machine.pit().reload(), 65'536u);
    Time_Delay(1);
    other_work();
    start = machine.now();
    Time_Delay(10);
    EXPECT_NEAR(static_cast<double>(machine.now() - start), 10.0 * BiosTickNs, 5'000.0);
}

struct JustBeforeMidnight : MachineTest {
    static pc::MachineConfig config()
    {
        pc::MachineConfig c;
        c.time_of_day_ns = pc::NsPerDay - pc::ns_from_ms(100);  // two ticks before midnight
        return c;
    }
    JustBeforeMidnight() : MachineTest(config()) {}
};

TEST_F(JustBeforeMidnight, TimeDelayEndsWhenTheCountReturnsToZero)
{
    ASSERT_EQ(machine.tick_count(), pc::BiosTicksPerDay - 2);
    Time_Delay(10);
    EXPECT_EQ(machine.tick_count(), 0u);
    EXPECT_NE(ram(pc::BiosMidnightFlagAddress), 0);
    EXPECT_LT(machine.now(), 3 * BiosTickNs);  // two ticks, not ten
}

}  // namespace
