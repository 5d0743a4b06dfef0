// The colour-ring tunnel: its colour table frame by frame, its fade-out, its empty end.

#include <array>
#include <map>
#include <utility>

#include "machine_fixture.h"
#include "orbilo.h"

namespace {

using Table = std::array<unsigned char, 31>;  // entries 1 to 30 of col

struct FrameSample {
    Table col{};
    std::uint8_t ring_1_dot = 0;  // the dot of ring 1 (radius 20) at 0 degrees: screen (180, 100)
};

Table band_table(int shifts)
{
    // 25, 25, 25, 30, 30, 30 repeated, each shift moving it one ring outward.
    Table t{};
    for (int k = 1; k <= 30; ++k)
        t[k] = (((k - 1 - shifts) % 30 + 30) % 30 / 3) % 2 == 0 ? 25 : 30;
    return t;
}

using Tunnel = MachineTest;

TEST_F(Tunnel, TunnelStreamsOutwardFor125TicksThenFadesToAnEmptyScreen)
{
    SGM(0x13);
    orbilo::scene_state s;
    Time_Delay(1);  // start on a tick, so the first frame's wait is a whole tick long
    const std::uint32_t ticks = machine.tick_count();

    // The first sample in each frame's wait, keyed by (i3, i4).
    std::map<std::pair<int, int>, FrameSample> frames;
    Sampler sampler{machine, [&] {
                        FrameSample f;
                        std::copy(s.col + 1, s.col + 31, f.col.begin() + 1);
                        f.ring_1_dot = window(100 * 320 + 180);
                        frames.try_emplace({s.i3, s.i4}, f);
                    }};
    sampler.start(machine.now() + pc::ns_from_us(500));

    orbilo::Play_Tunnel(&s);
    sampler.running = false;

    EXPECT_EQ(machine.tick_count() - ticks, 125u + 31u);
    ASSERT_EQ(frames.size(), 125u + 31u);

    // After the first frame col[1] holds the old col[30] and the rest moved out by one.
    const FrameSample& first = frames.at({0, 0});
    EXPECT_EQ(first.col, band_table(1));
    EXPECT_EQ(first.col[1], 30);
    EXPECT_EQ(first.ring_1_dot, 25);

    // After 125 frames: five places of the six-ring period.
    const Table after_125 = frames.at({124, 0}).col;
    const Table expected_125 = {0, 25, 25, 30, 30, 30, 25, 25, 25, 30, 30, 30, 25, 25, 25, 30, 30,
                                30, 25, 25, 25, 30, 30, 30, 25, 25, 25, 30, 30, 30, 25};
    EXPECT_EQ(after_125, expected_125);
    EXPECT_EQ(after_125, band_table(125));

    // The first fade-out frame still draws the bands, then black enters at the centre.
    const FrameSample& fade_1 = frames.at({125, 0});
    EXPECT_EQ(fade_1.ring_1_dot, after_125[1]);
    EXPECT_EQ(fade_1.col[1], 0);
    for (int k = 2; k <= 30; ++k)
        EXPECT_EQ(fade_1.col[k], after_125[k - 1]) << k;
    EXPECT_EQ(frames.at({125, 1}).ring_1_dot, 0);
    EXPECT_EQ(frames.at({125, 29}).col, Table{});  // black everywhere after 30 fade-out frames

    // Every dot ever drawn is black again.
    for (std::uint32_t i = 0; i < 65536; ++i)
        ASSERT_EQ(window(static_cast<std::uint16_t>(i)), 0) << i;
    EXPECT_EQ(s.i2, 31);
    EXPECT_EQ(s.i3, 125);
    EXPECT_EQ(s.i4, 31);
    EXPECT_EQ(s.i1, 1);
    EXPECT_EQ(s.radius, 260);
    EXPECT_EQ(machine.vga().dac().colors(), pc::vga_default_palette());
}

TEST_F(Tunnel, TunnelRingsPastRadius212ShowNoDots)
{
    SGM(0x13);
    orbilo::scene_state s;
    for (int k = 1; k <= 30; ++k)
        s.col[k] = k > 25 ? 40 : 0;  // only rings 26 to 30 coloured
    s.col[30] = 0;                   // and nothing that rotates in
    orbilo::Draw_Tunnel(&s, 0, 0, true);
    for (std::uint32_t i = 0; i < 65536; ++i)
        ASSERT_EQ(window(static_cast<std::uint16_t>(i)), 0) << i;
    EXPECT_EQ(s.col[27], 40);  // the table still moved
    EXPECT_EQ(s.col[26], 0);
}

}  // namespace
