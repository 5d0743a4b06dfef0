// The emulated VGA's DAC, default palette, input status and scan-out.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "orbilo/dos.h"
#include "machine_fixture.h"
#include "vga/vga_timing.h"

namespace {

using Vga = MachineTest;

TEST_F(Vga, DacKeepsSixBitsOfEveryLevel)
{
    for (int level = 0; level < 256; ++level) {
        outp(0x3C8, 200);
        outp(0x3C9, static_cast<std::uint8_t>(level));
        outp(0x3C9, 0);
        outp(0x3C9, 0);
        outp(0x3C7, 200);
        ASSERT_EQ(inp(0x3C9), level & 0x3F) << level;
    }
}

// What the monitor shows of each of the 64 levels, through the ports and the scan-out, against
// the rule: full scale to full scale, level x 255 / 63 rounded to the nearest (0, 4, 8, ..., 130
// for 32, ..., 255). Register k holds red k, green 63 - k and blue k / 2 + 1.
TEST_F(Vga, EachLevelShowsAsItsShareOfFullScale)
{
    set_mode(0x13);
    outp(0x3C8, 0);
    for (int k = 0; k < 64; ++k) {
        outp(0x3C9, static_cast<std::uint8_t>(k));
        outp(0x3C9, static_cast<std::uint8_t>(63 - k));
        outp(0x3C9, static_cast<std::uint8_t>(k / 2 + 1));
    }
    far_ptr<unsigned char> screen = MK_FP<unsigned char>(0xA000, 0);
    for (int k = 0; k < 64; ++k)
        screen[k] = static_cast<unsigned char>(k);
    const std::vector<std::uint32_t> rgb32 = machine.scan_out().to_rgb32();
    const auto shown = [](int level) { return static_cast<std::uint32_t>(std::lround(level * 255.0 / 63.0)); };
    for (int k = 0; k < 64; ++k) {
        SCOPED_TRACE(k);
        const std::uint32_t rgb = rgb32[static_cast<std::size_t>(k)];
        EXPECT_EQ(rgb >> 16 & 0xFF, shown(k));
        EXPECT_EQ(rgb >> 8 & 0xFF, shown(63 - k));
        EXPECT_EQ(rgb & 0xFF, shown(k / 2 + 1));
    }
    EXPECT_EQ(shown(32), 130u);
    EXPECT_EQ(shown(63), 255u);
}

TEST_F(Vga, DacIndexStepsAfterThreeComponentsAndRestartsOnAnIndexWrite)
{
    outp(0x3C8, 10);
    for (std::uint8_t v : {1, 2, 3, 4, 5, 6})
        outp(0x3C9, v);
    EXPECT_EQ(machine.vga().dac().colors()[10], (pc::DacColor{1, 2, 3}));
    EXPECT_EQ(machine.vga().dac().colors()[11], (pc::DacColor{4, 5, 6}));
    outp(0x3C8, 12);
    outp(0x3C9, 9);
    outp(0x3C8, 12);  // restarts the red-green-blue count
    outp(0x3C9, 7), outp(0x3C9, 8), outp(0x3C9, 9);
    EXPECT_EQ(machine.vga().dac().colors()[12], (pc::DacColor{7, 8, 9}));
    outp(0x3C7, 10);
    for (std::uint8_t v : {1, 2, 3, 4, 5, 6})
        EXPECT_EQ(inp(0x3C9), v);
}

TEST_F(Vga, DefaultPaletteHasTheColoursTheScenesUse)
{
    set_mode(0x13);
    const pc::DacPalette& p = machine.vga().dac().colors();
    struct Case {
        const char* what;
        int index;
        pc::DacColor color;
    };
    const Case cases[] = {
        {"black", 0, {0, 0, 0}},        {"blue", 1, {0, 0, 42}},          {"brown", 6, {42, 21, 0}},
        {"light blue", 9, {21, 21, 63}}, {"white", 15, {63, 63, 63}},      {"mid grey", 25, {32, 32, 32}},
        {"light grey", 30, {56, 56, 56}}, {"grey-ramp white", 31, {63, 63, 63}}, {"hue blue", 32, {0, 0, 63}},
        {"hue magenta", 36, {63, 0, 63}}, {"hue red", 40, {63, 0, 0}},     {"hue yellow", 44, {63, 63, 0}},
        {"hue green", 48, {0, 63, 0}},   {"hue cyan", 52, {0, 63, 63}},    {"last hue", 55, {0, 16, 63}},
        {"pale blue", 56, {31, 31, 63}}, {"dark block", 104, {0, 0, 28}},  {"darkest pale", 247, {11, 12, 16}},
        {"black tail", 248, {0, 0, 0}},  {"last register", 255, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(p[c.index], c.color);
    }
}

TEST_F(Vga, InputStatusFollowsThe70HzFrame)
{
    EXPECT_NEAR(pc::VgaFrameHz, 70.086, 0.001);
    const pc::Nanoseconds sync = pc::vga_sync_start_of_frame(0);
    EXPECT_EQ(pc::vga_input_status_at(0) & pc::StatusDisplayDisabled, 0);
    EXPECT_EQ(pc::vga_input_status_at(sync - 1), pc::StatusDisplayDisabled);
    EXPECT_EQ(pc::vga_input_status_at(sync), pc::StatusDisplayDisabled | pc::StatusVerticalRetrace);
    // Two lines of sync: about 64 microseconds.
    const pc::Nanoseconds sync_end = pc::vga_time_of_dot(414 * 800);
    EXPECT_NEAR(static_cast<double>(sync_end - sync), 63555.0, 50.0);
    EXPECT_EQ(pc::vga_input_status_at(sync_end), pc::StatusDisplayDisabled);
    EXPECT_EQ(pc::vga_sync_start_of_frame(70) - sync, pc::vga_time_of_dot(70 * 359200 + 412 * 800) - sync);
}

TEST(VgaTimeline, TicksAndStatusChangesAgreeWithExactArithmeticAndAStepByStepWalk)
{
    const auto tick_exact = [](pc::Nanoseconds t) {
        return static_cast<std::int64_t>(static_cast<__int128>(t) * pc::VgaTickHz / 1'000'000'000);
    };
    const auto time_exact = [](std::int64_t tick) {
        return static_cast<pc::Nanoseconds>((static_cast<__int128>(tick) * 1'000'000'000 + pc::VgaTickHz - 1) /
                                            pc::VgaTickHz);
    };
    for (const pc::Nanoseconds t : {0LL, 1LL, 4LL, 5LL, 39'999LL, 40'000LL, 40'001LL, 123'456'789LL,
                                    31'536'000'000'000'000LL, (1LL << 62) + 12'345, -1LL, -40'001LL}) {
        SCOPED_TRACE(t);
        EXPECT_EQ(pc::vga_tick_at(t), tick_exact(t));
        EXPECT_EQ(pc::vga_time_of_tick(tick_exact(t)), time_exact(tick_exact(t)));
        EXPECT_EQ(pc::vga_time_of_tick(tick_exact(t) + 1), time_exact(tick_exact(t) + 1));
    }

    // Each change of 3DAh found against a walk one tick at a time: the BIOS timing, a line
    // shown to its end (the change falls on the next line's start), a frame with no blank lines.
    pc::VgaTiming shown_to_the_end;
    shown_to_the_end.line_ticks = shown_to_the_end.shown_ticks = 90;
    shown_to_the_end.lines = 12, shown_to_the_end.shown_lines = 8;
    shown_to_the_end.sync_first_line = 9, shown_to_the_end.sync_end_line = 11;
    pc::VgaTiming no_blank_lines;
    no_blank_lines.line_ticks = 100, no_blank_lines.shown_ticks = 60;
    no_blank_lines.lines = no_blank_lines.shown_lines = 7;
    no_blank_lines.sync_first_line = 3, no_blank_lines.sync_end_line = 4;
    for (const pc::VgaTiming& timing : {pc::VgaTiming{}, shown_to_the_end, no_blank_lines}) {
        SCOPED_TRACE(timing.line_ticks);
        pc::VgaTimeline timeline;
        pc::VgaTiming other;
        other.line_ticks = 1234;
        timeline.retime(other, 0, 0);  // (the same timing again would keep the old origin)
        timeline.retime(timing, 777, 0);
        const std::int64_t origin = pc::vga_tick_at(777);
        const auto status = [&](std::int64_t tick) { return timing.status_in_frame((tick - origin) % timing.frame_ticks()); };
        pc::Nanoseconds t = 1000;
        for (int change = 0; change < 2 * timing.lines + 4; ++change) {
            const std::uint8_t before = status(pc::vga_tick_at(t));
            std::int64_t tick = pc::vga_tick_at(t) + 1;
            while (status(tick) == before)
                ++tick;
            const pc::VgaTimeline::StatusChange found = timeline.status_change_after(t);
            ASSERT_EQ(found.time_ns, pc::vga_time_of_tick(tick)) << "change " << change;
            ASSERT_EQ(found.status, status(tick)) << "change " << change;
            ASSERT_EQ(timeline.input_status_at(found.time_ns), found.status);
            t = found.time_ns + (change % 3);  // now and then from inside the tick
        }
    }
}

TEST_F(Vga, Mode13hScansOutRowsOfTheWindow)
{
    set_mode(0x13);
    far_ptr<unsigned char> screen = MK_FP<unsigned char>(0xA000, 0);
    screen[0] = 4;
    screen[319] = 5;
    screen[320 * 199 + 160] = 6;
    const pc::Picture picture = machine.scan_out();
    ASSERT_EQ(picture.kind, pc::PictureKind::mode_13h);
    ASSERT_EQ(picture.width, 320);
    ASSERT_EQ(picture.height, 200);
    EXPECT_EQ(picture.aspect_x * 6, picture.aspect_y * 5);
    EXPECT_EQ(picture.indexes[0], 4);
    EXPECT_EQ(picture.indexes[319], 5);
    EXPECT_EQ(picture.indexes[320 * 199 + 160], 6);
    const std::vector<std::uint32_t> rgb = picture.to_rgb32();
    EXPECT_EQ(rgb[0], 0xAA0000u);  // index 4 is (42, 0, 0)
}

// Each pixel of the picture is the display memory byte the CRTC fetches for it, through the
// pixel mask, and shows its DAC entry, whether a row is one run of the store or fetched
// piecewise.
TEST_F(Vga, ScanOutShowsTheFetchedBytesInTheirDacColours)
{
    struct Case {
        const char* what;
        void (*setup)();
    };
    const Case cases[] = {
        {"mode 13h", [] {}},
        {"mode 13h, rows wrapping at the end of display memory",
         [] {
             outp(0x3D4, 0x0C);
             outp(0x3D5, 0x3F);  // start address 3F00h: doubleword fetches from FC00h on
         }},
        {"mode 13h, pixel mask 0Fh", [] { outp(0x3C6, 0x0F); }},
        {"mode 13h, colours rewritten through the DAC ports",
         [] {
             outp(0x3C8, 1);
             for (int i = 0; i < 3 * 254; ++i)
                 outp(0x3C9, static_cast<std::uint8_t>(i * 5));
         }},
        {"unchained, one scan line a row",
         [] {
             outp(0x3C4, 0x04);
             outp(0x3C5, 0x06);  // chain-4 off
             outp(0x3D4, 0x14);
             outp(0x3D5, 0x00);  // doubleword mode off
             outp(0x3D4, 0x17);
             outp(0x3D5, 0xE3);  // byte mode
             outp(0x3D4, 0x09);
             outp(0x3D5, 0x40);  // no double scan
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set_mode(0x13);
        far_ptr<unsigned char> screen = MK_FP<unsigned char>(0xA000, 0);
        for (std::uint32_t i = 0; i < 65536; ++i)
            screen[i] = static_cast<unsigned char>(i * 7 + (i >> 9));
        c.setup();
        machine.wait_until(machine.now() + pc::ns_from_ms(15));  // a sync latches the start address
        const pc::Picture picture = machine.scan_out();
        const pc::Vga& vga = machine.vga();
        const bool chained = vga.chained();
        const unsigned start = vga.latched_start_address();
        ASSERT_EQ(picture.indexes.size(), static_cast<std::size_t>(picture.width) * picture.height);
        const std::vector<std::uint32_t> rgb32 = picture.to_rgb32();
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                // Chained: the doubleword counter; unchained byte mode: plane x AND 3 at x / 4.
                const unsigned offset =
                    chained ? ((start + y * 80 + x / 4) * 4) & 0xFFFF : (start + y * 80 + x / 4) & 0xFFFF;
                const std::uint8_t index =
                    vga.plane_byte(x & 3, static_cast<std::uint16_t>(offset)) & vga.dac().pixel_mask();
                const std::size_t at = static_cast<std::size_t>(y) * picture.width + x;
                ASSERT_EQ(picture.indexes[at], index) << x << "," << y;
                ASSERT_EQ(rgb32[at], vga.dac().rgb32()[index]) << x << "," << y;
            }
    }
    outp(0x3C6, 0xFF);
}

TEST_F(Vga, TextModeShowsCellsInTheRomGlyphs)
{
    set_mode(0x03);
    *MK_FP<unsigned char>(0xB800, 0) = 'A';
    const pc::Picture picture = machine.scan_out();
    ASSERT_EQ(picture.kind, pc::PictureKind::text);
    ASSERT_EQ(picture.width, 720);
    ASSERT_EQ(picture.height, 400);
    int lit = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 9; ++x)
            lit += picture.indexes[y * 720 + x] != 0;
    EXPECT_GT(lit, 20);
    EXPECT_EQ(picture.text_cells[0], 'A');
    EXPECT_EQ(picture.text_cells[1], 0x07);
    EXPECT_EQ(picture.text_cells[2], ' ');
}

// The CRTC draws the cursor where its memory address matches the cursor location, so with the
// screen started a row down the cursor sits a row higher on screen.
TEST_F(Vga, TextCursorFollowsTheMemoryAddressNotTheScreenCell)
{
    set_mode(0x03);
    outp(0x3D4, 0x0C), outp(0x3D5, 0x00);
    outp(0x3D4, 0x0D), outp(0x3D5, 80);  // start address: row 1 of memory
    outp(0x3D4, 0x0E), outp(0x3D5, 0x00);
    outp(0x3D4, 0x0F), outp(0x3D5, 85);  // cursor: row 1, column 5 of memory
    machine.wait_until(pc::ns_from_ms(20));  // past a vertical sync, which latches the start
    const pc::Picture picture = machine.scan_out();
    ASSERT_EQ(picture.kind, pc::PictureKind::text);
    const auto cursor_line_lit = [&](int row, int column) {
        const int line = 13;  // mode 03h's cursor takes lines 13 and 14 of the cell
        for (int x = 0; x < 8; ++x)
            if (picture.indexes[static_cast<std::size_t>(row * 16 + line) * 720 + column * 9 + x] == 0)
                return false;
        return true;
    };
    EXPECT_TRUE(cursor_line_lit(0, 5));
    EXPECT_FALSE(cursor_line_lit(1, 5));
}

// Recorders reuse a frame's picture and hash while its serial stands, so every way a program can
// change what is shown must move it on, and nothing else should.
TEST_F(Vga, FrameSerialMovesOnWhenWhatIsShownMayHaveChanged)
{
    struct Case {
        const char* what;
        std::uint8_t mode;
        std::function<void()> setup;  // before the quiet frames
        std::function<void()> action;
        bool moves;
    };
    const far_ptr<unsigned char> screen = MK_FP<unsigned char>(0xA000, 0);
    const far_ptr<unsigned char> text = MK_FP<unsigned char>(0xB800, 0);
    const std::vector<Case> cases = {
        {"a pixel of the chained window", 0x13, {}, [&] { screen[12345] = 7; }, true},
        {"a fill of the window", 0x13, {}, [&] { _fmemset(screen + 64000, 3, 100); }, true},
        {"a copy into the window", 0x13, {}, [&] { _fmemcpy(screen + 320, far_ptr<void>(MK_FP<unsigned char>(0x3000, 0)), 320); }, true},
        {"a store with chain-4 off", 0x13, [] { outp(0x3C4, 4), outp(0x3C5, 0x06); }, [&] { screen[100] = 9; }, true},
        {"a DAC entry", 0x13, {}, [] { outp(0x3C8, 5), outp(0x3C9, 1), outp(0x3C9, 2), outp(0x3C9, 3); }, true},
        {"the pixel mask", 0x13, {}, [] { outp(0x3C6, 0x0F); }, true},
        {"the start address", 0x13, {}, [] { outp(0x3D4, 0x0C), outp(0x3D5, 0x10); }, true},
        {"a mode set", 0x13, {}, [] { set_mode(0x13); }, true},
        {"a cell of the text screen", 0x03, {}, [&] { text[2] = 'A'; }, true},
        {"console output", 0x03, {}, [this] { machine.write_console("hello"); }, true},
        {"conventional memory", 0x13, {}, [] { MK_FP<unsigned char>(0x3000, 5)[0] = 1; }, false},
        {"the Map Mask, which shapes no picture", 0x13, {}, [] { outp(0x3C4, 2), outp(0x3C5, 3), outpw(0x3C4, 0x0F02); }, false},
        {"reads of the window, input status and the DAC", 0x13, {}, [&] {
             (void)static_cast<unsigned char>(screen[5]);
             (void)inp(0x3DA);
             (void)inp(0x3C9);
         }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set_mode(c.mode);
        if (c.setup)
            c.setup();
        const auto next_frame = [this] { machine.wait_until(pc::vga_sync_start_of_frame(machine.frames_synced())); };
        next_frame();
        const std::uint64_t settled = machine.vga().frame_serial();
        next_frame();
        EXPECT_EQ(machine.vga().frame_serial(), settled) << "a frame with nothing written";
        c.action();
        next_frame();
        EXPECT_EQ(machine.vga().frame_serial() != settled, c.moves);
    }
}

TEST_F(Vga, UnsupportedModeChangesNothing)
{
    set_mode(0x13);
    *MK_FP<unsigned char>(0xA000, 5) = 9;
    set_mode(0x04);
    set_mode(0x04);
    EXPECT_EQ(machine.scan_out().kind, pc::PictureKind::mode_13h);
    EXPECT_EQ(window(5), 9);
    // Said once, in the machine's log, with how often it came.
    const std::vector<pc::MachineLog::Notice> said = {
        {"bios: video mode 04h is not emulated; the call changes nothing", 2}};
    EXPECT_EQ(machine.log().notices(), said);
}

}  // namespace

namespace {

TEST_F(Vga, PortsOutsideTheMapReadFFAndDropWrites)
{
    machine.start_port_log();
    // The monochrome CRTC and ports of no device: none is modelled.
    for (const std::uint16_t port : {0x3B4, 0x3DB, 0x2F8, 0x1234}) {
        SCOPED_TRACE(port);
        outp(port, 0x12);
        EXPECT_EQ(inp(port), 0xFF);
    }
    // The miscellaneous output register is written at 3C2h and read back at 3CCh.
    outp(0x3C2, 0xE3);
    EXPECT_EQ(inp(0x3CC), 0xE3);
    EXPECT_EQ(inp(0x3C2), 0xFF);  // input status 0 is not modelled
    EXPECT_EQ(machine.port_log().back(), (pc::PortAccess{0x3C2, 0xFF, false}));
}

}  // namespace
