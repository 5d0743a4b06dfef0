// The whole demo on virtual time, once with no key and once with ESC during the greetings: both
// end by themselves, with a white flash and the two closing lines on a cleared text screen.

#include <optional>

#include "demo_screens.h"
#include "machine_fixture.h"
#include "orbilo.h"

namespace {

pc::MachineConfig bounded_config()
{
    pc::MachineConfig config;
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
    void escape_in_greetings() { escape_sampler.start(machine.now() + pc::ns_from_ms(1)); }
    Sampler escape_sampler{machine, [this] {
                               if (orbilo::ymax != 50)
                                   return;
                               greetings_at = machine.now();
                               machine.keyboard().push({pc::KeyEscape, pc::ScanEscape});
                               escape_sampler.running = false;
                           }};

    FlashWatch flash_watch;
    std::optional<pc::Nanoseconds> greetings_at;
};

constexpr pc::DacColor White{63, 63, 63};

TEST_F(DemoSequenceTest, PlaysToTheEndByItself)
{
    orbilo::main();
    expect_closing_screen(machine);
    // The greetings alone wait 23 ms in each of their 1,849 frames; the flash comes after them.
    EXPECT_GT(machine.now(), pc::ns_from_ms(1849 * 23));
    ASSERT_FALSE(flash_watch.frames.empty());
    EXPECT_GT(flash_watch.frames.back().time_ns, pc::ns_from_ms(1849 * 23));
    EXPECT_EQ(flash_watch.frames.back().colour, White);
}

TEST_F(DemoSequenceTest, EscapeDuringTheGreetingsEndsWithAWhiteFlash)
{
    escape_in_greetings();
    orbilo::main();
    ASSERT_TRUE(greetings_at.has_value());
    EXPECT_LT(machine.now() - *greetings_at, pc::ns_from_ms(500));
    expect_closing_screen(machine);
    ASSERT_FALSE(flash_watch.frames.empty());
    EXPECT_GT(flash_watch.frames.back().time_ns, *greetings_at);
    EXPECT_EQ(flash_watch.frames.back().colour, White);
}

}  // namespace
