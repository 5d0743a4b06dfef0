// The PIT's counter 0 and the BIOS tick count it drives, on virtual time.

#include <gtest/gtest.h>

#include "orbilo/dos.h"
#include "machine_fixture.h"

namespace {

using Timer = MachineTest;

TEST_F(Timer, TicksAtTheBiosRate)
{
    const std::uint32_t start = machine.tick_count();
    machine.wait_until(pc::ns_from_ms(10'000));
    EXPECT_EQ(machine.tick_count() - start, 182u);  // 10 s x 18.2065 ticks a second
    EXPECT_EQ(machine.pit().reload(), 65536u);
}

// The count is worked out once a period and kept: at every moment asked, in any order, and
// across a reload, it must equal the plain formula.
TEST(Pit, KeptCountEqualsTheFormulaAtEveryBoundary)
{
    pc::Pit pit;
    pit.reset(1000);
    const auto formula = [](pc::Nanoseconds anchor_ns, std::uint64_t before, std::uint32_t reload, pc::Nanoseconds t) {
        const __int128 elapsed = t - anchor_ns;
        return before + static_cast<std::uint64_t>(elapsed * pc::PitInputHz / (__int128{reload} * 1'000'000'000));
    };
    for (pc::Nanoseconds t = 1000; t < 300'000'000; t = pit.next_interrupt_after(t)) {
        SCOPED_TRACE(t);
        ASSERT_EQ(pit.interrupts_at(t), formula(1000, 0, 65536, t));
        ASSERT_EQ(pit.interrupts_at(t - 1), formula(1000, 0, 65536, t - 1));
        ASSERT_EQ(pit.interrupts_at(t + 1), formula(1000, 0, 65536, t + 1));
    }
    const std::uint64_t before = pit.interrupts_at(300'000'000);
    pit.write_control(0x34, 300'000'000);
    pit.write_counter(0, 0x9C, 300'000'000);
    pit.write_counter(0, 0x2E, 300'000'000);  // 11,932: about 100 a second
    for (const pc::Nanoseconds t : {300'000'001LL, 310'000'000LL, 305'000'000LL, 300'000'000LL + 10'000'284LL,
                                    300'000'000LL + 10'000'283LL, 900'000'000LL}) {
        SCOPED_TRACE(t);
        EXPECT_EQ(pit.interrupts_at(t), formula(300'000'000, before, 11932, t));
    }
}

TEST_F(Timer, ANewReloadValueChangesTheRateFromThatMoment)
{
    machine.wait_until(pc::ns_from_ms(1000));
    const std::uint32_t before = machine.tick_count();
    outp(0x43, 0x3C);
    outp(0x40, 0x9C);  // 1193182 / 11932 = 100 interrupts a second
    outp(0x40, 0x2E);
    EXPECT_EQ(machine.tick_count(), before);
    machine.wait_until(pc::ns_from_ms(2005));
    EXPECT_EQ(machine.tick_count() - before, 100u);
    outp(0x43, 0x3C);
    outp(0x40, 0);
    outp(0x40, 0);  // 0 counts 65,536: the BIOS rate again
    EXPECT_EQ(machine.pit().reload(), 65536u);
}

TEST_F(Timer, ACounterLatchLeavesTheReloadWritesAsTheyWere)
{
    outp(0x43, 0x36);  // counter 0, low then high byte, mode 3
    outp(0x43, 0x00);  // latch counter 0
    outp(0x40, 0x9C);
    outp(0x40, 0x2E);
    EXPECT_EQ(machine.pit().reload(), 11932u);

    outp(0x43, 0x36);
    outp(0x40, 0x00);
    outp(0x43, 0x00);  // a latch between the two bytes keeps the toggle at the high byte
    outp(0x40, 0x80);
    EXPECT_EQ(machine.pit().reload(), 0x8000u);
}

TEST_F(Timer, TheTickCountIsOneThirtyTwoBitRead)
{
    const far_ptr<long> clock = MK_FP<long>(0, 0x46C);
    machine.wait_until(pc::ns_from_ms(5000));
    EXPECT_EQ(static_cast<std::uint32_t>(static_cast<std::int32_t>(*clock)), machine.tick_count());
}

TEST(TimerMidnight, TheCountReturnsToZeroAndSetsTheFlag)
{
    pc::MachineConfig config;
    config.time_of_day_ns = (23LL * 3600 + 59 * 60 + 59) * 1'000'000'000;  // 23:59:59
    pc::Machine machine(config);
    EXPECT_EQ(machine.tick_count(), pc::bios_ticks_for_time_of_day(config.time_of_day_ns));
    EXPECT_GT(machine.tick_count(), pc::BiosTicksPerDay - 20);
    EXPECT_EQ(machine.ram_byte(0x470), 0);
    machine.wait_until(pc::ns_from_ms(2000));
    EXPECT_LT(machine.tick_count(), 20u);
    EXPECT_NE(machine.ram_byte(0x470), 0);
}

TEST_F(Timer, SpinningOnTheCountSkipsToTheNextTick)
{
    const far_ptr<long> clock = MK_FP<long>(0, 0x46C);
    const std::int32_t start = *clock;
    int reads = 0;
    while (*clock == start)
        ++reads;
    EXPECT_EQ(reads, 2);  // the first re-reads see the count as it stands; the third waits for its change
    EXPECT_EQ(machine.tick_count(), static_cast<std::uint32_t>(start) + 1);
    EXPECT_NEAR(pc::seconds_from_ns(machine.now()), 1.0 / 18.2065, 1e-4);
}

}  // namespace
