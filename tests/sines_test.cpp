// The sine curves: one wave's dots and colours, the palette sweeps, and the stage played through.

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

#include "demo_screens.h"
#include "machine_fixture.h"
#include "orbilo.h"

namespace {

struct SinesTest : MachineTest {
    SinesTest() { SGM(0x13); }
    // The colours written to the DAC, register by register, as the port log shows them.
    std::vector<std::pair<int, pc::DacColor>> dac_writes() const
    {
        std::vector<std::pair<int, pc::DacColor>> writes;
        const std::vector<pc::PortAccess>& log = machine.port_log();
        for (std::size_t i = 0; i + 3 < log.size(); ++i)
            if (log[i].port == 0x3C8 && log[i].write)
                writes.push_back({log[i].value, {log[i + 1].value, log[i + 2].value, log[i + 3].value}});
        return writes;
    }
};

struct WaveDot {
    const char* what;
    float delta1;
    int column, row, color;
};

// The scenes' float-to-int conversion: toward zero, low 16 bits kept, and pinned to a long's
// range (NaN to 0) where a plain cast would be undefined, up to the very edges of that range.
TEST(ToInt, TruncatesKeepsTheLow16BitsAndPinsOutOfRangeValues)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        std::int16_t expected;
    } cases[] = {
        {74.99, 74},           {-74.99, -74},        {0.5, 0},
        {-0.5, 0},             {32768.0, -32768},    {65537.9, 1},
        {2147483647.5, -1},    {2147483648.0, -1},   {1e300, -1},
        {inf, -1},             {-2147483648.9, 0},   {-2147483649.0, 0},
        {-1e300, 0},           {-inf, 0},            {nan, 0},
        {-65535.5, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(orbilo::To_Int(c.value), c.expected) << c.value;
}

TEST_F(SinesTest, SinesDrawsAWaveWhoseColourRunsAlongIt)
{
    const WaveDot dots[] = {
        {"angle 0: the left half's column wraps into the row above", 1.0f, 5, 99, 1},
        {"angle 90: the top of the arch", 1.0f, 80, 24, 91},
        {"angle 179", 1.0f, 154, 98, 180},
        {"angle 180: the right half starts below the arch", 1.0f, 165, 100, 181},
        {"angle 255: colour 256 stores its low byte, 0", 1.0f, 221, 172, 0},
        {"angle 270: the colour went on from 2 after 256", 1.0f, 240, 175, 16},
        {"angle 359: the last dot", 1.0f, 314, 101, 105},
        {"angle 90 at factor -7.99: row 699 wraps to row 83 far from the wave", -7.99f, 272, 83, 91},
        {"angle 45 at factor -7.99", -7.99f, 155, 112, 46},
    };
    for (const WaveDot& d : dots) {
        SCOPED_TRACE(d.what);
        Fill_Screen(0xEE);
        orbilo::Sines(0, 0, 240, 92, 75, d.delta1, 1);
        EXPECT_EQ(window(static_cast<std::uint16_t>(d.row * 320 + d.column)), d.color);
    }
}

TEST_F(SinesTest, BlackenPaletteWritesEveryRegisterTwiceEndingBlack)
{
    struct Case {
        const char* what;
        RGB_color start;
        int coloured;  // registers of the first pass that get a colour
    } cases[] = {
        {"from black: black throughout", {0, 0, 0}, 0},
        {"from blue 8: blue 7 down to 1 into registers 0 to 6", {0, 0, 8}, 7},
        {"from the largest components: black from register 254 on", {255, 255, 255}, 254},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        orbilo::scene_state s;
        s.color = c.start;
        machine.start_port_log();
        orbilo::Blacken_Palette(&s);
        const auto writes = dac_writes();
        ASSERT_EQ(writes.size(), 512u);
        for (int n = 0; n < 512; ++n) {
            EXPECT_EQ(writes[n].first, n % 256);
            const int lowered = std::min(n + 1, 255);
            const auto left = [&](unsigned char v) { return static_cast<std::uint8_t>(std::max(0, v - lowered)); };
            EXPECT_EQ(writes[n].second, (pc::DacColor{left(c.start.red), left(c.start.green), left(c.start.blue)}))
                << n;
            if (n < 256) {
                EXPECT_EQ(writes[n].second != pc::DacColor{}, n < c.coloured) << n;
            }
        }
        EXPECT_EQ(s.i1, 2);
        EXPECT_EQ(s.index, 256);
        EXPECT_EQ(s.color.red + s.color.green + s.color.blue, 0);
    }
}

// The blue waves: up to 63, down to 1, up to 63, down to 1, up to 8.
int blue_wave(int r)
{
    if (r <= 62)
        return r + 1;
    if (r <= 124)
        return 125 - r;
    if (r <= 186)
        return r - 123;
    if (r <= 248)
        return 249 - r;
    return r - 247;
}

TEST_F(SinesTest, SetBluePaletteLoadsTheBlueWaves)
{
    orbilo::scene_state s;
    orbilo::Set_Blue_Palette(&s);
    for (int r = 0; r < 256; ++r)
        EXPECT_EQ(dac(r), (pc::DacColor{0, 0, static_cast<std::uint8_t>(blue_wave(r))})) << r;
    EXPECT_EQ(dac(31), (pc::DacColor{0, 0, 32}));
    EXPECT_EQ(dac(255), (pc::DacColor{0, 0, 8}));
    EXPECT_EQ(s.index, 256);
    EXPECT_EQ(s.color.blue, 8);
}

TEST_F(SinesTest, StagePlays925FramesThenWipesWithBlackRingsAndFades)
{
    orbilo::scene_state s;  // as the tunnel leaves it
    s.i2 = 31;
    s.i3 = 125;
    const pc::Nanoseconds start = machine.now();

    // Drawing takes no virtual time and every wait of the sine frames is whole milliseconds, so a
    // sample at each half millisecond sees every frame in its wait.
    struct Seen {
        int frames = 0;               // sine frames that have ended their 8 ms wait
        std::vector<int> growing;     // the frames whose wait saw i2 go up
        int last_frame_samples = 0;   // samples after the last frame's increase
        int last_i2 = 31;
        int last_i3 = 125;
        bool wiping = false;
        std::vector<std::uint8_t> picture;  // the screen before the ring wipe
        std::array<pc::DacColor, 256> blue{};
    } seen;
    Sampler sampler{machine, [&] {
        if (!seen.wiping) {
            if (s.i3 < 125) {
                seen.wiping = true;
            } else {
                // In frame k's 8 ms wait i3 still reads 124 + k.
                if (s.i2 != seen.last_i2)
                    seen.growing.push_back(s.i3 - 124);
                seen.last_i2 = s.i2;
                if (s.i3 == 1050) {
                    ++seen.last_frame_samples;
                    seen.picture = window_bytes();
                    for (int r = 0; r < 256; ++r)
                        seen.blue[r] = dac(r);
                }
                EXPECT_TRUE(s.i3 == seen.last_i3 || s.i3 == seen.last_i3 + 1) << s.i3;
                seen.last_i3 = s.i3;
            }
        }
    }};
    sampler.start(start + pc::ns_from_us(500));

    EXPECT_FALSE(orbilo::Play_Sines(&s));
    sampler.running = false;

    EXPECT_EQ(seen.last_i3, 1050);  // 925 frames from 125, each seen
    EXPECT_EQ(seen.growing, (std::vector<int>{250, 502, 754}));
    EXPECT_EQ(seen.last_frame_samples, 50);  // the last frame waits 50 ms more
    EXPECT_EQ(s.i2, 31);                     // the wipe's frames set it to 31 again
    for (int r = 0; r < 256; ++r)
        EXPECT_EQ(seen.blue[r], (pc::DacColor{0, 0, static_cast<std::uint8_t>(blue_wave(r))})) << r;

    // The ring wipe only ever writes black: each byte is as the sine frames left it, or 0.
    const std::vector<std::uint8_t> after = window_bytes();
    ASSERT_EQ(seen.picture.size(), after.size());
    std::size_t punched = 0;
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_TRUE(after[i] == seen.picture[i] || after[i] == 0) << i;
        punched += after[i] != seen.picture[i];
    }
    EXPECT_GT(punched, 1000u);
    EXPECT_EQ(s.index, 381);
    EXPECT_EQ(s.i3, 125);

    // The closing fade: registers 1 to 254 faded toward black, 0 and 255 as the waves left them.
    EXPECT_EQ(dac(0), (pc::DacColor{0, 0, 1}));
    EXPECT_EQ(dac(255), (pc::DacColor{0, 0, 8}));
    for (int r = 1; r < 255; ++r) {
        const int b = blue_wave(r);
        EXPECT_EQ(dac(r), (pc::DacColor{0, 0, static_cast<std::uint8_t>(b <= 61 ? 0 : b - 60)})) << r;
    }
    EXPECT_NEAR(s.rad1, -7.79f, 0.01f);  // 1.4, 1.3 and 1.2, down by 9.19 net
    EXPECT_NEAR(s.rad2, -7.89f, 0.01f);
    EXPECT_NEAR(s.rad3, -7.99f, 0.01f);
}

using SinesStage = MachineTest;

TEST_F(SinesStage, EscapeDuringTheSineFramesFlashesInTheBlueWavesIndex31)
{
    // The ellipse takes 3.03 s, the flash 0.1 s, the tunnel 156 ticks (8.6 s): at 14 s the sine
    // frames are playing.
    const pc::Nanoseconds escape_at = pc::ns_from_ms(14000);
    machine.schedule_key(escape_at, {27, 1});
    FlashWatch watch;
    machine.add_frame_listener(&watch);
    orbilo::main();
    machine.remove_frame_listener(&watch);

    ASSERT_EQ(watch.frames.size() > 0, true);
    // The flash between the ellipse and the tunnel is white, in the default palette.
    EXPECT_LT(watch.frames.front().time_ns, pc::ns_from_ms(3200));
    EXPECT_EQ(watch.frames.front().colour, (pc::DacColor{63, 63, 63}));
    // The shut-down's flash comes within a sine frame of the key, in blue 32.
    EXPECT_GT(watch.frames.back().time_ns, escape_at);
    EXPECT_LT(watch.frames.back().time_ns, escape_at + pc::ns_from_ms(200));
    EXPECT_EQ(watch.frames.back().colour, (pc::DacColor{0, 0, 32}));
    EXPECT_NE(machine.console().transcript().find("Power to the Gorurnment???"), std::string::npos);
}

}  // namespace
