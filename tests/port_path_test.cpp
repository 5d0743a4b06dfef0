// The port path's short cut: a write to a VGA register takes the machine's turn only when
// something is due, and whatever is due still happens before the write.

#include <gtest/gtest.h>

#include <vector>

#include "machine_fixture.h"
#include "orbilo/dos.h"

namespace {

using PortPath = MachineTest;

TEST_F(PortPath, WorkDueByNowRunsBeforeTheNextRegisterWrite)
{
    outp(0x3C4, 0x02);
    outp(0x3C5, 0x01);
    std::vector<int> seen;  // the Map Mask as each action found it
    machine.schedule(machine.now() + pc::ns_from_us(1), [&] { seen.push_back(machine.vga().sequencer()[0x02]); });
    outp(0x3C5, 0x02);  // not due yet
    EXPECT_TRUE(seen.empty());
    inp(0x21);          // an ISA read: a microsecond passes
    outp(0x3C5, 0x04);  // the action is due: it sees the mask before this write
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], 0x02);
    EXPECT_EQ(machine.vga().sequencer()[0x02], 0x04);
}

TEST_F(PortPath, AStopFromAnotherThreadEndsALoopOfRegisterWrites)
{
    outp(0x3C4, 0x02);
    outp(0x3C5, 0x01);
    machine.request_stop();
    EXPECT_THROW(outp(0x3C5, 0x02), pc::MachineStopped);
}

}  // namespace
