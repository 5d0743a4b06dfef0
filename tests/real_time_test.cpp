// Real time on a host that wakes late and works at each vertical sync: a fake host clock stands in
// for the steady one, so every case is exact and nothing sleeps.

#include <gtest/gtest.h>

#include <thread>

#include "machine/machine.h"
#include "machine_fixture.h"
#include "orbilo/dos.h"
#include "vga/vga_timing.h"

namespace {

// A host whose sleeps wake late_ns after their deadline.
class FakeHost final : public pc::HostTimer {
public:
    pc::Nanoseconds now() const override { return now_ns; }
    void sleep_until(pc::Nanoseconds deadline_ns) override
    {
        now_ns = std::max(now_ns, deadline_ns) + late_ns;
        ++sleeps;
    }
    pc::Nanoseconds now_ns = 0;
    pc::Nanoseconds late_ns = 0;
    int sleeps = 0;
};

// The host's own work at each frame, such as handing the picture to the window.
struct HostWorkAtSync final : pc::FrameListener {
    FakeHost& host;
    pc::Nanoseconds cost_ns;
    HostWorkAtSync(FakeHost& h, pc::Nanoseconds c) : host(h), cost_ns(c) {}
    void on_frame(const pc::Machine&, std::int64_t, pc::Nanoseconds) override { host.now_ns += cost_ns; }
};

const pc::Nanoseconds FrameNs = pc::vga_sync_start_of_frame(1) - pc::vga_sync_start_of_frame(0);

TEST(Pacing, AWaitThatWokeLateEndsAtItsMomentAndTheNextMakesUpTheDifference)
{
    pc::Pacing pacing(0, 1000);
    EXPECT_EQ(pacing.emulated_at(1000 + 500), 500);
    EXPECT_EQ(pacing.host_time_for(10'000), 11'000);
    pacing.pin(10'000, 11'300);  // woke 300 ns late
    EXPECT_EQ(pacing.emulated_at(11'300), 10'000);
    EXPECT_EQ(pacing.emulated_at(11'400), 10'100);
    EXPECT_EQ(pacing.host_time_for(20'000), 21'000);  // on the line again: the 300 ns are made up
}

TEST(Pacing, TimeLostBeyondWhatIsMadeUpSlips)
{
    pc::Pacing pacing(0, 0);
    const pc::Nanoseconds stall = pc::Pacing::MostMadeUpNs + pc::ns_from_ms(1);
    pacing.pin(1000, 1000 + stall);
    EXPECT_EQ(pacing.emulated_at(1000 + stall), 1000);
    EXPECT_EQ(pacing.host_time_for(2000), 2000 + stall);
}

TEST(Pacing, RateAndLimit)
{
    pc::Pacing pacing(0, 0);
    pacing.set_rate(2.0, 1000);
    EXPECT_EQ(pacing.emulated_at(1500), 2000);
    EXPECT_EQ(pacing.host_time_for(3000), 2000);
    pacing.set_limit(2500, 1500);
    EXPECT_EQ(pacing.emulated_at(1'000'000), 2500);
    EXPECT_EQ(pacing.host_time_for(2500), 1750);
    EXPECT_FALSE(pacing.host_time_for(2501));
    pacing.set_limit(std::nullopt, 5000);  // goes on from where it stood
    EXPECT_EQ(pacing.emulated_at(5000), 2500);
    EXPECT_EQ(pacing.emulated_at(5100), 2700);
}

TEST(RealClock, WaitsEndAtTheirMomentAndHostWorkTakesNoTime)
{
    FakeHost host;
    host.late_ns = pc::ns_from_us(300);
    pc::RealClock clock(0, &host);
    clock.wait_until(pc::ns_from_ms(10));
    EXPECT_EQ(clock.now(), pc::ns_from_ms(10));
    EXPECT_EQ(host.now_ns, pc::ns_from_us(10'300));
    clock.begin_host_work();
    host.now_ns += pc::ns_from_us(200);
    EXPECT_EQ(clock.now(), pc::ns_from_ms(10));
    clock.end_host_work();
    EXPECT_EQ(clock.now(), pc::ns_from_ms(10));
    host.late_ns = 0;
    clock.wait_until(pc::ns_from_ms(20));
    EXPECT_EQ(host.now_ns, pc::ns_from_ms(20));  // the 500 us lost were made up
}

TEST(RealClock, RunsAsVirtualTimeUpToTheStartAndOnTheHostAfter)
{
    FakeHost host;
    pc::RealClock clock(pc::ns_from_ms(28'000), &host);
    EXPECT_TRUE(clock.is_virtual());
    clock.wait_until(pc::ns_from_ms(27'000));
    clock.charge(pc::ns_from_us(1));
    EXPECT_EQ(clock.now(), pc::ns_from_ms(27'000) + pc::ns_from_us(1));
    EXPECT_EQ(host.sleeps, 0);
    clock.wait_until(pc::ns_from_ms(28'500));
    EXPECT_FALSE(clock.is_virtual());
    EXPECT_EQ(clock.now(), pc::ns_from_ms(28'500));
    EXPECT_EQ(host.now_ns, pc::ns_from_ms(500));
}

TEST(RealClock, SpeedPauseAndStep)
{
    FakeHost host;
    pc::RealClock clock(0, &host);
    clock.set_speed(2);
    clock.wait_until(pc::ns_from_ms(10));
    EXPECT_EQ(host.now_ns, pc::ns_from_ms(5));
    clock.set_speed(100);
    EXPECT_EQ(clock.speed(), pc::RealClock::FastestSpeed);
    clock.set_speed(1);

    clock.set_paused(true);
    host.now_ns += pc::ns_from_ms(1000);
    EXPECT_EQ(clock.now(), pc::ns_from_ms(10));  // nothing the program sees moves
    clock.run_to(pc::ns_from_ms(15));
    clock.wait_until(pc::ns_from_ms(15));
    EXPECT_EQ(clock.now(), pc::ns_from_ms(15));
    EXPECT_TRUE(clock.paused());
    // A wait past the step holds until the pause ends; a stop ends it at once.
    std::thread program([&clock] { clock.wait_until(pc::ns_from_ms(16)); });
    clock.interrupt();
    program.join();
    EXPECT_EQ(clock.now(), pc::ns_from_ms(15));
    clock.set_paused(false);
    EXPECT_EQ(clock.now(), pc::ns_from_ms(15));
}

struct RealTimeMachine : ::testing::Test {
    static pc::MachineConfig config(FakeHost& host)
    {
        pc::MachineConfig c;
        c.real_time = true;
        c.host_timer = &host;
        return c;
    }
    FakeHost host;
    pc::Machine machine{config(host)};
    pc::MachineBinding binding{machine};
};

// Waits for the retrace as the library does, and says whether the poll that ended it saw the bit.
bool wait_for_retrace()
{
    while (inp(0x3DA) & 0x08) {
    }
    int polls = 0;
    while (!(inp(0x3DA) & 0x08))
        if (++polls > 100)
            return false;
    return true;
}

TEST_F(RealTimeMachine, ABusyWaitSeesEveryRetraceThoughTheHostWakesLateAndWorksAtEachSync)
{
    host.late_ns = pc::ns_from_us(150);  // longer than the 64 us pulse
    HostWorkAtSync work(host, pc::ns_from_us(200));
    machine.add_frame_listener(&work);
    for (int frame = 1; frame <= 100; ++frame) {
        ASSERT_TRUE(wait_for_retrace()) << "frame " << frame;
        ASSERT_EQ(machine.frames_synced(), frame);
    }
    // And the frames kept the VGA's pace on the host.
    EXPECT_LT(host.now_ns - pc::vga_sync_start_of_frame(99), pc::ns_from_us(500));
}

TEST_F(RealTimeMachine, APollLoopThatWorksBetweenItsReadsSeesTheRetraceTheHostHeldItOver)
{
    int seen = 0;
    int reads = 0;
    far_ptr<std::uint8_t> counter(0x1000, 0);
    // Each pass writes memory (so it is not slept through) and the host holds it 100 us.
    while (seen < 20 && ++reads < 20'000) {
        *counter = static_cast<std::uint8_t>(*counter + 1);
        host.now_ns += pc::ns_from_us(100);
        if (inp(0x3DA) & 0x08) {
            ++seen;
            while (inp(0x3DA) & 0x08) {
            }
        }
    }
    EXPECT_EQ(seen, 20);
    EXPECT_EQ(machine.frames_synced(), 20);
}

// A wait for the display to be enabled (bit 0 clear), begun in the vertical blank, ends at the
// frame's first shown line though the host sleeps only to the retrace's edges otherwise.
TEST_F(RealTimeMachine, AWaitForTheDisplayBegunInTheBlankEndsAtTheFirstShownLine)
{
    ASSERT_TRUE(wait_for_retrace());
    for (int frame = 0; frame < 5; ++frame) {
        int polls = 0;
        while ((inp(0x3DA) & 0x01) && ++polls < 100) {
        }
        ASSERT_LT(polls, 100) << "frame " << frame;
        const pc::Nanoseconds first_line = pc::vga_sync_start_of_frame(machine.frames_synced()) -
                                           pc::VgaVsyncFirstLine * (FrameNs / pc::VgaLinesPerFrame);
        EXPECT_NEAR(static_cast<double>(machine.now()), static_cast<double>(first_line), 1000.0) << "frame " << frame;
        ASSERT_TRUE(wait_for_retrace());
    }
}

}  // namespace
