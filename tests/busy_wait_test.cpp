// Busy waits on virtual time: a wait whose condition already holds costs only its reads, and a
// real wait still ends at the change it waits for.

#include <cstdint>

#include "libs.h"
#include "machine_fixture.h"
#include "vga_timing.h"

namespace {

constexpr pc::Nanoseconds TickNs = 54'925'494;  // 65,536 / 1,193,182 Hz

TEST_F(MachineTest, TickWaitOfZeroClicksReturnsAtOnce)
{
    for (int i = 0; i < 40; ++i) {
        Write_Pixel(static_cast<std::int16_t>(i), 0, 1, 0);  // the drawing between the waits, as text is typed
        Time_Delay(0);
    }
    // Two reads of the tick count each, a microsecond apiece: no tick is waited for.
    EXPECT_LE(machine.now(), pc::ns_from_us(100));
}

TEST_F(MachineTest, TickWaitOfOneClickEndsWhenTheCountChanges)
{
    Write_Pixel(0, 0, 1, 0);
    const std::uint32_t before = machine.tick_count();
    Time_Delay(1);
    EXPECT_EQ(machine.tick_count(), before + 1);
    EXPECT_LE(machine.now(), TickNs + pc::ns_from_us(10));
}

TEST_F(MachineTest, RetraceWaitReturnsAtTheStartOfTheNextRetrace)
{
    SGM(0x13);
    const pc::Nanoseconds from = machine.now();
    Wait_For_Vertical_Retrace();
    const pc::Nanoseconds at = machine.now();
    EXPECT_NE(pc::vga_input_status_at(at) & 0x08, 0);
    EXPECT_EQ(pc::vga_input_status_at(at - pc::ns_from_us(10)) & 0x08, 0);
    EXPECT_LT(at - from, pc::ns_from_ms(15));
}

}  // namespace
