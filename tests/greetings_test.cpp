// The greetings dot scroller, watched from inside its frames: a callback every millisecond of
// virtual time looks at the frame counter and the screen while the stage waits, and keys or ink
// are put in at chosen frames. Every dot field is checked whole against the geometry of the scene
// and the hidden-text pixels the frame read.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bios/bios_font.h"
#include "machine_fixture.h"
#include "orbilo.h"

namespace {

constexpr int HiddenBytes = 9 * 320;  // rows 0 to 8
constexpr int ScreenBytes = 64000;

// The greetings as they must read, each typed 40 characters from column 0.
const char* const expected_lines[6] = {
    "     Greetings go to these people:      ",
    "       Kelvo!, Rumil, Dusk, Garnix      ",
    "      Biloq, Malvit, Ostrak, Fint       ",
    "       Nightjar, Quorbell, Ulvenrod     ",
    "       Notwin, Wavely, Bexmoor           ",
    " Tulvin, Horngel......                  ",
};

using Bytes = std::vector<std::uint8_t>;

// Rows 0 to 8 as a typed line leaves them: character j from column 9 x j, ink in index 2.
Bytes hidden_rows_of(int line)
{
    Bytes rows(HiddenBytes, 0);
    for (int j = 0; j < 40; ++j) {
        const std::uint8_t* glyph = &pc::bios_font_8x8[static_cast<unsigned char>(expected_lines[line][j]) * 8];
        for (int r = 0; r < 8; ++r)
            for (int b = 0; b < 8; ++b)
                if (glyph[r] & (0x80 >> b))
                    rows[r * 320 + 9 * j + b] = 2;
    }
    return rows;
}

struct Point {
    int x, y;
};

// Dot m = 8c + r + 1 of a frame: 5 pixels apart from (5, 55), bent by 17 sin(2m) down and
// 7 sin(m) across, degrees taken with the scene's 3.141592.
Point dot_centre(int c, int r)
{
    const int m = 8 * c + r + 1;
    const int sy = static_cast<int>(std::sin(2 * m * 3.141592 / 180.0) * 17.0);
    const int sx = static_cast<int>(std::sin(m * 3.141592 / 180.0) * 7.0);
    return {5 * (c + 1) + sx, 50 + 5 * (r + 1) + sy};
}

// The hidden-text pixel of window column c, row r: past column 319 the window reads the start
// of the next row.
bool window_ink(const Bytes& hidden, int x, int c, int r)
{
    const int column = x + c;
    return column < 320 ? hidden[r * 320 + column] != 0 : hidden[(r + 1) * 320 + column - 320] != 0;
}

// Checks the dot field that a frame with its window at column x drew from these hidden rows:
// each dot light blue in the middle and blue around where the text has ink, black where not,
// and nothing else below the hidden rows.
::testing::AssertionResult field_matches(const Bytes& screen, const Bytes& hidden, int x)
{
    static constexpr int rim[8][2] = {{-1, 1}, {0, 1}, {1, 1}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {-1, 0}};
    int lit = 0;
    for (int c = 0; c < 61; ++c)
        for (int r = 0; r < 8; ++r) {
            const Point p = dot_centre(c, r);
            const bool ink = window_ink(hidden, x, c, r);
            lit += ink;
            auto at = [&](int dx, int dy) { return screen[(p.y + dy) * 320 + p.x + dx]; };
            if (at(0, 0) != (ink ? 9 : 0))
                return ::testing::AssertionFailure() << "dot " << c << "," << r << " at (" << p.x << ", " << p.y
                                                     << ") has centre " << int(at(0, 0)) << ", ink " << ink;
            for (const auto& d : rim)
                if (at(d[0], d[1]) != (ink ? 1 : 0))
                    return ::testing::AssertionFailure() << "dot " << c << "," << r << " at (" << p.x << ", " << p.y
                                                         << ") has rim " << int(at(d[0], d[1])) << ", ink " << ink;
        }
    int shown = 0;
    for (int i = HiddenBytes; i < ScreenBytes; ++i)
        shown += screen[i] != 0;
    if (shown != 9 * lit)
        return ::testing::AssertionFailure() << shown << " pixels shown below the hidden rows for " << lit
                                             << " lit dots";
    return ::testing::AssertionSuccess();
}

Bytes hidden_part(const Bytes& screen) { return Bytes(screen.begin(), screen.begin() + HiddenBytes); }

struct GreetingsTest : MachineTest {
    struct Seen {
        Bytes screen;  // the first look at the screen in the frame: the last frame's dots
        pc::DacColor register_2;
    };

    void SetUp() override
    {
        // Both wobble angles start at 0 with the program; an earlier run leaves them at 0 too.
        orbilo::sxp = 0;
        orbilo::syp = 0;
    }

    // Plays the stage, looking in every millisecond while it waits. at_first(chk) runs at the
    // first look in each frame, after the screen was taken.
    void play(std::function<void(int chk)> at_first = {})
    {
        at_first_ = std::move(at_first);
        look();
        sampler_.start(machine.now() + pc::ns_from_ms(1));
        orbilo::Play_Greetings(&s);
        sampler_.running = false;
    }

    void look()
    {
        const int chk = s.chk;
        if (chk != last_chk_) {
            last_chk_ = chk;
            if (watch_first.contains(chk))
                first_seen[chk] = {window_bytes(ScreenBytes), dac(2)};
            if (at_first_)
                at_first_(chk);
        }
        if (watch_last.contains(chk))
            last_hidden[chk] = window_bytes(HiddenBytes);
    }

    void press(std::uint8_t ascii) { machine.keyboard().push({ascii, 0}); }

    orbilo::scene_state s;
    std::map<int, Seen> first_seen;
    std::map<int, Bytes> last_hidden;  // the hidden rows as the frame left them for its dots
    std::set<int> watch_first;  // frames whose first look is kept
    std::set<int> watch_last;   // frames whose hidden rows are kept as last seen

private:
    std::function<void(int)> at_first_;
    int last_chk_ = -1;
    Sampler sampler_{machine, [this] { look(); }};
};

TEST(GreetingLines, AreTheTextsAsGiven)
{
    for (int k = 0; k < 6; ++k) {
        SCOPED_TRACE("line " + std::to_string(k));
        EXPECT_EQ(std::strncmp(orbilo::greeting_lines[k], expected_lines[k], 40), 0) << orbilo::greeting_lines[k];
        EXPECT_EQ(std::strlen(orbilo::greeting_lines[k]), k == 4 ? 41u : 40u);
    }
}

TEST_F(GreetingsTest, FirstFramesPlaceTheDotsAndEscapeEndsTheStageAtAFrameStart)
{
    // Ink put into the hidden rows while frame 1 waits, where line 0 has none, makes the frame
    // light its first dot, its last and that of column 5, row 3; it is taken away again in
    // frame 2, which must then erase the first dot.
    const Point planted[] = {{0, 0}, {60, 7}, {5, 3}};
    watch_first = {1, 2};
    play([&](int chk) {
        if (chk == 1) {
            for (const Point& p : planted)
                Write_Pixel(static_cast<std::int16_t>(p.x), static_cast<std::int16_t>(p.y), 2, 0);
            press('x');  // dropped at the start of frame 2
        } else if (chk == 2) {
            for (const Point& p : planted)
                Write_Pixel(static_cast<std::int16_t>(p.x), static_cast<std::int16_t>(p.y), 0, 0);
            press(27);  // read at the start of frame 3
        }
    });

    // The start: line 0 hidden in register 2, all but black, and nothing else on the screen.
    ASSERT_TRUE(first_seen.contains(1));
    EXPECT_EQ(first_seen[1].register_2, (pc::DacColor{0, 0, 1}));
    Bytes start = hidden_rows_of(0);
    start.resize(ScreenBytes, 0);
    EXPECT_TRUE(first_seen[1].screen == start);

    // Frame 1's dots: the lit ones at the places the scene gives, with the rest of the field.
    const Bytes& frame_1 = first_seen.at(2).screen;
    Bytes hidden_1 = hidden_rows_of(0);
    for (const Point& p : planted)
        hidden_1[p.y * 320 + p.x] = 2;
    EXPECT_TRUE(field_matches(frame_1, hidden_1, 0));
    const Point lit_centres[] = {{5, 55}, {310, 74}, {34, 86}};
    for (const Point& p : lit_centres) {
        SCOPED_TRACE("dot at " + std::to_string(p.x) + ", " + std::to_string(p.y));
        EXPECT_EQ(frame_1[p.y * 320 + p.x], 9);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (dx != 0 || dy != 0) {
                    EXPECT_EQ(frame_1[(p.y + dy) * 320 + p.x + dx], 1);
                }
    }

    // ESC in frame 2 ends the stage as frame 3 starts: frame 2's dots stay, the first erased.
    EXPECT_EQ(s.chk, 2);
    EXPECT_EQ(s.x, 2);
    EXPECT_EQ(s.a, 27);
    const Bytes frame_2 = window_bytes(ScreenBytes);
    EXPECT_TRUE(field_matches(frame_2, hidden_rows_of(0), 1));
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            EXPECT_EQ(frame_2[(55 + dy) * 320 + 5 + dx], 0) << dx << ", " << dy;

    // The frame's last dot left the wobble of (310, 74); the angles are back at 0.
    EXPECT_EQ(orbilo::sy, -16);
    EXPECT_EQ(orbilo::sx, 5);
    EXPECT_EQ(orbilo::syp, 0);
    EXPECT_EQ(orbilo::sxp, 0);
}

TEST_F(GreetingsTest, LinesFollowOneAnotherAndTheStageEndsAfter1849Frames)
{
    watch_first = {301, 302, 1541, 1542};
    watch_last = {300, 301, 1540, 1541};
    // In frame 300 the window runs 40 columns past the row's end. Ink put at the start of rows
    // 1 and 8 must show there, ink at the start of row 0 must not.
    const Point planted[] = {{0, 0}, {0, 1}, {39, 8}};
    Bytes before_planting;
    play([&](int chk) {
        if (chk == 300) {
            before_planting = window_bytes(HiddenBytes);
            for (const Point& p : planted)
                Write_Pixel(static_cast<std::int16_t>(p.x), static_cast<std::int16_t>(p.y), 2, 0);
        }
    });

    // Which line the hidden rows hold in each frame.
    EXPECT_TRUE(before_planting == hidden_rows_of(0)) << "frame 300";
    EXPECT_TRUE(last_hidden.at(301) == hidden_rows_of(1)) << "frame 301";
    EXPECT_TRUE(last_hidden.at(1540) == hidden_rows_of(4)) << "frame 1540";
    EXPECT_TRUE(last_hidden.at(1541) == hidden_rows_of(5)) << "frame 1541";

    // The dots each of those frames drew, from what it read; frame n's window starts at n - 1.
    EXPECT_TRUE(field_matches(first_seen.at(301).screen, last_hidden.at(300), 299));
    EXPECT_EQ(first_seen.at(301).screen[dot_centre(21, 0).y * 320 + dot_centre(21, 0).x], 9);
    EXPECT_EQ(first_seen.at(301).screen[dot_centre(60, 7).y * 320 + dot_centre(60, 7).x], 9);
    EXPECT_TRUE(field_matches(first_seen.at(302).screen, last_hidden.at(301), 300));
    EXPECT_TRUE(field_matches(first_seen.at(1541).screen, last_hidden.at(1540), 259));
    EXPECT_TRUE(field_matches(first_seen.at(1542).screen, last_hidden.at(1541), 260));

    // The stage returns as frame 1850 starts, before that frame's wait and dots: frame 1849's
    // field stays, over line 5.
    EXPECT_EQ(s.chk, 1850);
    EXPECT_EQ(s.x, 1849 % 320);
    const Bytes end = window_bytes(ScreenBytes);
    EXPECT_TRUE(hidden_part(end) == hidden_rows_of(5));
    EXPECT_TRUE(field_matches(end, hidden_rows_of(5), 1848 % 320));
}

}  // namespace
