// Busy waits on virtual time: a tick wait whose condition already holds costs only its reads, and
// waits called back to back each last as long as on the real machine.

#include <cstdint>

#include "orbilo/dos.h"
#include "orbilo/libs.h"
#include "machine_fixture.h"
#include "vga/vga_timing.h"

namespace {

// A read through the bus may poll the clock and move time on, so only inspection is open to a
// holder of a const machine (a frame listener).
template <typename Bus>
concept ReadsThroughConst = requires(const Bus& bus) { bus.read8(0u); } || requires(const Bus& bus) { bus.read32(0u); };
template <typename Bus>
concept PeeksThroughConst = requires(const Bus& bus) { bus.peek8(0u); };
static_assert(!ReadsThroughConst<pc::MemoryBus> && !ReadsThroughConst<pc::Memory>);
static_assert(PeeksThroughConst<pc::MemoryBus>);

using BusyWait = MachineTest;

TEST_F(BusyWait, TickWaitOfZeroClicksReturnsAtOnce)
{
    for (int i = 0; i < 40; ++i) {
        Write_Pixel(static_cast<std::int16_t>(i), 0, 1, 0);  // the drawing between the waits, as text is typed
        Time_Delay(0);
    }
    // Two reads of the tick count each, a microsecond apiece: no tick is waited for.
    EXPECT_LE(machine.now(), pc::ns_from_us(100));
}

TEST_F(BusyWait, TimeDelaysCalledBackToBackEachLastOneTick)
{
    Time_Delay(1);  // to the start of a tick
    const std::uint32_t start = machine.tick_count();
    for (int i = 0; i < 31; ++i)
        Time_Delay(1);
    EXPECT_EQ(machine.tick_count() - start, 31u);
    Time_Delay(3);
    EXPECT_EQ(machine.tick_count() - start, 34u);
}

TEST_F(BusyWait, RetraceWaitsCalledBackToBackEachLastOneFrame)
{
    const auto wait_for_retrace = [] {
        while (inp(0x3DA) & pc::StatusVerticalRetrace) {
        }
        while (!(inp(0x3DA) & pc::StatusVerticalRetrace)) {
        }
    };
    wait_for_retrace();
    const std::int64_t first = pc::vga_frames_synced_by(machine.now());
    for (int i = 0; i < 10; ++i)
        wait_for_retrace();
    EXPECT_EQ(pc::vga_frames_synced_by(machine.now()) - first, 10);
}

// A loop that counts scan lines by the display-enable bit and checks the retrace bit in its body
// reads 3DAh twice a round: the second read sees what the first did, so the loop ends at the
// retrace instead of sleeping past it.
TEST_F(BusyWait, TwoReadsARoundSeeTheRetraceThatOneOfThemLooksFor)
{
    const auto lines_between_retraces = [] {
        while (!(inp(0x3DA) & pc::StatusVerticalRetrace)) {
        }
        while (inp(0x3DA) & pc::StatusVerticalRetrace) {
        }
        int lines = 0;
        while (lines < 10'000) {  // far more than a frame has: the retrace went by unseen
            while (!(inp(0x3DA) & pc::StatusDisplayDisabled)) {
            }
            ++lines;
            while (inp(0x3DA) & pc::StatusDisplayDisabled)
                if (inp(0x3DA) & pc::StatusVerticalRetrace)
                    return lines;
        }
        return -1;
    };
    // The blank after the retrace, then each of the 400 shown lines ends in a blank.
    EXPECT_EQ(lines_between_retraces(), 401);
    const std::int64_t frame = pc::vga_frames_synced_by(machine.now());
    EXPECT_EQ(lines_between_retraces(), 401);
    EXPECT_EQ(pc::vga_frames_synced_by(machine.now()) - frame, 1);
}

}  // namespace
