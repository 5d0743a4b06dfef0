#pragma once
// What the tests of the whole demo look for on the screen: the flashes, and the closing lines.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "machine/machine.h"

// Every frame whose picture is all palette index 31, with its time and the colour of 31 then. A
// flash shows for 100 ms, which is 7 or 8 frames at 70.086 Hz, even when two flashes follow each
// other at once.
struct FlashWatch : pc::FrameListener {
    struct Frame {
        pc::Nanoseconds time_ns;
        pc::DacColor colour;
    };
    void on_frame(const pc::Machine& machine, std::int64_t, pc::Nanoseconds time_ns) override
    {
        const pc::Picture picture = machine.scan_out();
        if (picture.indexed() &&
            std::all_of(picture.indexes.begin(), picture.indexes.end(), [](std::uint8_t i) { return i == 31; }))
            frames.push_back({time_ns, machine.vga().dac().colors()[31]});
    }
    int flashes() const { return static_cast<int>(frames.size()) / 7; }

    std::vector<Frame> frames;
};

// The demo's end: its two closing lines on a cleared text screen, the cursor below them.
inline void expect_closing_screen(const pc::Machine& machine)
{
    EXPECT_EQ(machine.scan_out().kind, pc::PictureKind::text);
    EXPECT_EQ(machine.console().transcript(),
              "\nPower to the Gorurnment???\n\nExtra Greetings to the people who made the HSC songs!!!\n\n");
    const std::string rows[5] = {"", "Power to the Gorurnment???", "",
                                 "Extra Greetings to the people who made the HSC songs!!!", ""};
    for (int r = 0; r < 25; ++r)
        EXPECT_EQ(machine.console().screen_row(r), r < 5 ? rows[r] : "") << "row " << r;
    EXPECT_EQ(machine.console().cursor_row(), 5);
    EXPECT_EQ(machine.console().cursor_column(), 0);
}
