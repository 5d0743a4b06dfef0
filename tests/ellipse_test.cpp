// The ring plotter and the swinging ellipse.

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "machine_fixture.h"
#include "orbilo.h"

namespace {

struct Dot {
    int x, y;
};

struct RingTest : MachineTest {
    RingTest() { SGM(0x13); }
    // Offsets of every non-zero byte of the display window.
    std::set<std::uint16_t> drawn() const
    {
        const std::vector<std::uint8_t> bytes = window_bytes();
        std::set<std::uint16_t> offsets;
        for (std::uint32_t i = 0; i < bytes.size(); ++i)
            if (bytes[i] != 0)
                offsets.insert(static_cast<std::uint16_t>(i));
        return offsets;
    }
    bool window_clear() const { return drawn().empty(); }
};

std::uint16_t at(Dot d) { return static_cast<std::uint16_t>(d.y * 320 + d.x); }

struct RingCase {
    const char* what;
    std::int16_t mx, my, rad;
    float delta1;
    std::int16_t Z, plus, sp;
    std::size_t dots;            // how many bytes the ring sets
    std::vector<Dot> includes = {};  // screen places among them
    std::vector<Dot> excludes = {};  // and places that stay clear
    int row = -1;                // when set, every dot lies on this row
};

TEST_F(RingTest, SinemeDrawsTheRingsDots)
{
    const RingCase cases[] = {
        {"23 dots, traced anticlockwise from the right; 96 degrees truncates -7.84 to -7",
         0, 0, 75, 1.0f, 0, 16, 1, 23, {{235, 100}, {232, 80}, {223, 61}, {210, 45}, {153, 26}}, {{152, 26}}},
        {"radius 20: 9 at 60 degrees (9.9999999976), 10 at 300 (10.0000000118)", 0, 0, 20, 1.0f, 0, 60, 1, 6,
         {{180, 100}, {169, 83}, {150, 83}, {140, 100}, {151, 117}, {170, 117}}, {{170, 83}}},
        {"radius 28: 13 at 60 degrees, 14 at 300", 0, 0, 28, 1.0f, 0, 60, 1, 6,
         {{188, 100}, {173, 76}, {146, 76}, {132, 100}, {147, 124}, {174, 124}}, {{174, 76}}},
        {"radius 36: 17 at 60 degrees, 18 at 300", 0, 0, 36, 1.0f, 0, 60, 1, 6,
         {{196, 100}, {177, 69}, {142, 69}, {124, 100}, {143, 131}, {178, 131}}, {{178, 69}}},
        {"radius 44: 21 at 60 degrees, 22 at 300", 0, 0, 44, 1.0f, 0, 60, 1, 6,
         {{204, 100}, {181, 62}, {138, 62}, {116, 100}, {139, 138}, {182, 138}}, {{182, 62}}},
        {"a factor of 0 flattens the ring onto the centre row", 0, 0, 75, 0.0f, 0, 16, 1, 23, {{235, 100}}, {}, 100},
        {"a factor of -1.01 mirrors it: 16 degrees lies below the centre", 0, 0, 75, -1.01f, 0, 16, 1, 23,
         {{232, 120}}, {{232, 80}}},
        {"a factor of +1.01: 16 degrees lies above the centre", 0, 0, 75, 1.01f, 0, 16, 1, 23, {{232, 80}},
         {{232, 120}}},
        {"a step of 360 draws only the dot at 0 degrees", 0, 0, 75, 1.0f, 0, 360, 1, 1, {{235, 100}}},
        {"a step of 1000 likewise", 0, 0, 75, 1.0f, 0, 1000, 1, 1, {{235, 100}}},
        {"a step of 32767 likewise", 0, 0, 75, 1.0f, 0, 32767, 1, 1, {{235, 100}}},
        {"the centre is an offset from the screen centre", 10, -5, 75, 1.0f, 0, 360, 1, 1, {{245, 95}}},
        {"radius 156: the bounds keep 78 of 90 dots", 0, 0, 156, 0.66f, 0, 4, 1, 78},
        {"radius 212: the bounds keep 4", 0, 0, 212, 0.66f, 0, 4, 1, 4},
        {"radius 220: the bounds keep none", 0, 0, 220, 0.66f, 0, 4, 1, 0},
        {"sp 0 tests no bounds: all 90 dots of radius 220 land somewhere", 0, 0, 220, 0.66f, 0, 4, 0, 90},
        {"sp 2 draws nothing", 0, 0, 75, 1.0f, 0, 16, 2, 0},
        {"Z 2 draws nothing", 0, 0, 75, 1.0f, 2, 16, 1, 0},
        {"a step of 0 draws nothing (and ends)", 0, 0, 75, 1.0f, 0, 0, 1, 0},
        {"a negative step draws nothing (and ends)", 0, 0, 75, 1.0f, 0, -16, 1, 0},
        // In mode 13h the chained window takes the mode Z store at byte 0 x 80 + 75 / 4.
        {"Z 1 goes to the mode Z pixel write, in plain coordinates", 0, 0, 75, 1.0f, 1, 360, 1, 1, {{18, 0}}},
    };
    for (const RingCase& c : cases) {
        SCOPED_TRACE(c.what);
        _fmemset(video_buffer, 0, 65536);  // the hidden bytes too
        orbilo::Sineme(c.mx, c.my, 9, c.rad, c.delta1, c.Z, c.plus, c.sp);
        const std::set<std::uint16_t> dots = drawn();
        EXPECT_EQ(dots.size(), c.dots);
        for (const Dot& d : c.includes)
            EXPECT_TRUE(dots.count(at(d))) << d.x << "," << d.y;
        for (const Dot& d : c.excludes)
            EXPECT_FALSE(dots.count(at(d))) << d.x << "," << d.y;
        if (c.row >= 0) {
            for (const std::uint16_t offset : dots)
                EXPECT_EQ(offset / 320, c.row) << offset;
        }
        for (const std::uint16_t offset : dots)
            EXPECT_EQ(window(offset), 9);
    }
}

// Z = 1 in mode Z itself: each dot goes through the Map Mask to its plane, and the adapter shows
// the ring at the plain coordinates (mx + x, my + y) of its 320 x 400 page. The places come from
// the rule: x = rad cos(a), y = -rad sin(a) delta1, in double, truncated, a in whole degrees.
TEST_F(RingTest, SinemeWithZ1DrawsTheRingInModeZ)
{
    Set_Mode_Z();
    const std::int16_t mx = 160, my = 200, rad = 75, plus = 16;
    const float delta1 = 1.5f;
    orbilo::Sineme(mx, my, 9, rad, delta1, 1, plus, 1);

    std::set<std::pair<int, int>> expected;
    for (int a = 0; a < 360; a += plus) {
        const double radians = a * 3.141592654 / 180.0;
        const int x = static_cast<int>(rad * std::cos(radians));
        const int y = static_cast<int>(-rad * std::sin(radians) * static_cast<double>(delta1));
        if (x >= -159 && x <= 159 && y >= -99 && y <= 99)
            expected.insert({mx + x, my + y});
    }
    ASSERT_GT(expected.size(), 15u);
    const pc::Picture picture = machine.scan_out();
    ASSERT_EQ(picture.kind, pc::PictureKind::mode_z);
    std::set<std::pair<int, int>> shown;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (picture.indexes[static_cast<std::size_t>(y * picture.width + x)] == 9)
                shown.insert({x, y});
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(shown.count({235, 200}), 1u) << "the dot at 0 degrees";
}

TEST_F(RingTest, EllipseSwingsOver303FramesAndLeavesTheScreenClear)
{
    orbilo::scene_state s;
    // Each frame draws the ring at once, then waits 10 ms: look at frames 1, 84 and 85 mid-wait.
    const pc::Nanoseconds start = machine.now();
    std::vector<std::pair<int, int>> frame_1;  // (column, row) of each dot
    std::set<std::uint16_t> frame_84, frame_85;
    machine.schedule(start + pc::ns_from_ms(5), [&] {
        for (const std::uint16_t offset : drawn())
            frame_1.emplace_back(offset % 320, offset / 320);
    });
    machine.schedule(start + pc::ns_from_ms(835), [&] { frame_84 = drawn(); });
    machine.schedule(start + pc::ns_from_ms(845), [&] { frame_85 = drawn(); });

    orbilo::Play_Ellipse(&s);

    EXPECT_EQ(machine.now() - start, pc::ns_from_ms(303 * 10));
    ASSERT_EQ(frame_1.size(), 23u);
    for (const auto& [column, row] : frame_1)
        EXPECT_EQ(row, 100);
    EXPECT_EQ(frame_1.front().first, 2);  // 176 degrees: -74.8 truncates to -74
    EXPECT_EQ(frame_1.back().first, 151);
    // The rightmost dot (0 degrees) is 75 right of the centre: column 234, then 235.
    EXPECT_TRUE(frame_84.count(100 * 320 + 234));
    EXPECT_TRUE(frame_85.count(100 * 320 + 235));

    EXPECT_TRUE(window_clear());
    EXPECT_EQ(s.x, 0);
    EXPECT_EQ(s.i1, -101);
    EXPECT_NEAR(s.d2, 1.01f, 1e-4f);
}

}  // namespace
