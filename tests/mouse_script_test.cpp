// The scripted mouse of a headless run (--mouse): what a script says, what it refuses, and the
// pointer it moves on virtual time.

#include <gtest/gtest.h>

#include <string>

#include "files/host_error.h"
#include "machine_fixture.h"
#include "run/mouse_script.h"

namespace {

TEST(MouseScript, ReadsMovesAndButtonsAtTheirTimes)
{
    const std::vector<host::ScriptedMouse> script =
        host::parse_mouse_script("move:160,100@1s,click:left@2s,press:right@f30,release:middle@250ms");
    ASSERT_EQ(script.size(), 4u);
    EXPECT_EQ(script[0].action, host::ScriptedMouse::Action::move);
    EXPECT_EQ(script[0].x, 160);
    EXPECT_EQ(script[0].y, 100);
    EXPECT_EQ(script[0].time_ns, pc::ns_from_ms(1000));
    EXPECT_EQ(script[1].action, host::ScriptedMouse::Action::click);
    EXPECT_EQ(script[1].button, pc::MouseLeft);
    EXPECT_TRUE(script[2].is_frame);
    EXPECT_EQ(script[2].frame, 30);
    EXPECT_EQ(script[2].button, pc::MouseRight);
    EXPECT_EQ(script[3].action, host::ScriptedMouse::Action::release);
    EXPECT_EQ(script[3].time_ns, pc::ns_from_ms(250));
}

TEST(MouseScript, RefusesWhatItCannotRead)
{
    for (const char* bad : {"", "move:160,100", "move:720,0@1s", "move:-1,5@1s", "move:5@1s", "click:thumb@1s",
                            "wiggle:left@1s", "click:left@soon", "click:left@1s,", "click:left@f-2"}) {
        SCOPED_TRACE(bad);
        try {
            host::parse_mouse_script(bad);
            ADD_FAILURE() << "accepted";
        } catch (const host::HostError& error) {
            EXPECT_EQ(std::string(error.what()).rfind("--mouse: ", 0), 0u);
        }
    }
}

using MouseScriptRun = MachineTest;

TEST_F(MouseScriptRun, MovesThePointerAndClicks)
{
    REGS regs;
    regs.x.ax = 0x0013;
    int86(0x10, &regs, &regs);
    regs.x.ax = 0;
    int86(0x33, &regs, &regs);
    host::schedule_mouse_script(machine, host::parse_mouse_script("move:100,50@100ms,click:left@200ms,move:300,300@600ms"));
    delay(150);
    regs.x.ax = 3;
    int86(0x33, &regs, &regs);
    EXPECT_EQ(regs.x.cx, 200);  // mode 13h: two of the driver's units to a pixel across
    EXPECT_EQ(regs.x.dx, 50);
    delay(100);
    regs.x.ax = 3;
    int86(0x33, &regs, &regs);
    EXPECT_EQ(regs.x.bx, pc::MouseLeft);
    delay(200);
    regs.x.ax = 6, regs.x.bx = 0;
    int86(0x33, &regs, &regs);
    EXPECT_EQ(regs.x.ax, 0);  // let go
    EXPECT_EQ(regs.x.bx, 1);  // once
    // Text mode: a pixel of the 720 x 400 picture, 9 across and 16 down to a cell of 8 x 8.
    regs.x.ax = 0x0003;
    int86(0x10, &regs, &regs);
    delay(200);
    regs.x.ax = 3;
    int86(0x33, &regs, &regs);
    EXPECT_EQ(regs.x.cx, 33 * 8);
    EXPECT_EQ(regs.x.dx, 18 * 8);
}

}  // namespace
