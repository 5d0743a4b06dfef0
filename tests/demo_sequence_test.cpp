// The whole demo on virtual time, once with no key and once with ESC during the greetings: both
// end by themselves, with a white flash and the two closing lines on a cleared text screen.

#include <optional>
#include <string>
#include <vector>

#include "machine_fixture.h"
#include "orbilo.h"

namespace {

// Every frame that shows the screen filled with index 31 in mode 13h, with the colour of 31 then.
struct FlashWatch : pc::FrameListener {
    struct Flash {
        pc::Nanoseconds time_ns;
        pc::DacColor colour;
    };
    void on_frame(const pc::Machine& machine, std::int64_t, pc::Nanoseconds time_ns) override
    {
        const bool graphics = (machine.vga().graphics()[pc::GcMiscellaneous] & pc::GcMiscGraphics) != 0;
        const bool filled = machine.ram_byte(0xA0000) == 31 && machine.ram_byte(0xA0000 + 31999) == 31 &&
                            machine.ram_byte(0xA0000 + 63999) == 31;
        if (graphics && filled)
            flashes.push_back({time_ns, machine.vga().dac().colors()[31]});
    }
    std::vector<Flash> flashes;
};

pc::MachineConfig bounded_config()
{
    pc::MachineConfig config = MachineTest::quiet_config();
    config.stop_at_ns = pc::ns_from_ms(600'000);  // a demo that never ends fails instead of hanging
    return config;
}

struct DemoSequenceTest : MachineTest {
    DemoSequenceTest() : MachineTest(bounded_config()) {}

    void SetUp() override
    {
        // What the greetings leave in their globals would show a later run as already started.
        orbilo::ymax = 0;
        orbilo::sxp = 0;
        orbilo::syp = 0;
        machine.add_frame_listener(&flash_watch);
    }
    void TearDown() override { machine.remove_frame_listener(&flash_watch); }

    // Presses ESC as soon as the greetings have set themselves up.
    void escape_in_greetings()
    {
        if (orbilo::ymax == 50) {
            greetings_at = machine.now();
            machine.keyboard().push({pc::KeyEscape, pc::ScanEscape});
            return;
        }
        machine.schedule(machine.now() + pc::ns_from_ms(1), [this] { escape_in_greetings(); });
    }

    void expect_closing_screen() const
    {
        EXPECT_EQ(machine.scan_out().kind, pc::PictureKind::text_80x25);
        EXPECT_EQ(machine.console().transcript(),
                  "\nPower to the Gorurnment???\n\nExtra Greetings to the people who made the HSC songs!!!\n\n");
        const std::string rows[5] = {"", "Power to the Gorurnment???", "",
                                     "Extra Greetings to the people who made the HSC songs!!!", ""};
        for (int r = 0; r < 25; ++r)
            EXPECT_EQ(machine.console().screen_row(r), r < 5 ? rows[r] : "") << "row " << r;
        EXPECT_EQ(machine.console().cursor_row(), 5);
        EXPECT_EQ(machine.console().cursor_column(), 0);
    }

    FlashWatch flash_watch;
    std::optional<pc::Nanoseconds> greetings_at;
};

constexpr pc::DacColor White{63, 63, 63};

TEST_F(DemoSequenceTest, PlaysToTheEndByItself)
{
    orbilo::main();
    expect_closing_screen();
    // The greetings alone wait 23 ms in each of their 1,849 frames; the flash comes after them.
    EXPECT_GT(machine.now(), pc::ns_from_ms(1849 * 23));
    ASSERT_FALSE(flash_watch.flashes.empty());
    EXPECT_GT(flash_watch.flashes.back().time_ns, pc::ns_from_ms(1849 * 23));
    EXPECT_EQ(flash_watch.flashes.back().colour, White);
}

TEST_F(DemoSequenceTest, EscapeDuringTheGreetingsEndsWithAWhiteFlash)
{
    escape_in_greetings();
    orbilo::main();
    ASSERT_TRUE(greetings_at.has_value());
    EXPECT_LT(machine.now() - *greetings_at, pc::ns_from_ms(500));
    expect_closing_screen();
    ASSERT_FALSE(flash_watch.flashes.empty());
    EXPECT_GT(flash_watch.flashes.back().time_ns, *greetings_at);
    EXPECT_EQ(flash_watch.flashes.back().colour, White);
}

}  // namespace
