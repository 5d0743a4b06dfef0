// Busy waits on virtual time: a tick wait whose condition already holds costs only its reads.

#include <cstdint>

#include "libs.h"
#include "machine_fixture.h"

namespace {

TEST_F(MachineTest, TickWaitOfZeroClicksReturnsAtOnce)
{
    for (int i = 0; i < 40; ++i) {
        Write_Pixel(static_cast<std::int16_t>(i), 0, 1, 0);  // the drawing between the waits, as text is typed
        Time_Delay(0);
    }
    // Two reads of the tick count each, a microsecond apiece: no tick is waited for.
    EXPECT_LE(machine.now(), pc::ns_from_us(100));
}

}  // namespace
