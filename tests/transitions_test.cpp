// Screen transitions: the fades change only registers, the wipes and the dissolve only memory.

#include <vector>

#include "orbilo/libs.h"
#include "machine_fixture.h"

namespace {

// Each test runs Screen_Transition on the emulated machine in mode 13h, then compares the DAC
// registers, the 64 KB display window and the virtual clock with what the effect should leave. The
// fade tests start on a tick and sample registers from callbacks scheduled between passes, because
// the call returns only when the effect is over. The wipe tests count retraces, and one looks at a
// half-finished screen through a frame listener. The last test points video_buffer at a logging
// device and replays the random generator to check the dissolve's stores in order.
struct TransitionTest : MachineTest {
    TransitionTest() { SGM(0x13); }

    // The index goes to port 3C8h first, then three writes to 3C9h fill red, green and blue in
    // that order. Components are 6 bits wide, 0 to 63.
    void set_dac(int index, pc::DacColor c)
    {
        outp(0x3C8, static_cast<std::uint8_t>(index));
        outp(0x3C9, c.red);
        outp(0x3C9, c.green);
        outp(0x3C9, c.blue);
    }
    // Screen bytes in colour 7, the hidden bytes 64,000 to 65,535 in colour 9.
    void paint_window()
    {
        Fill_Screen(7);
        // These 1,536 bytes lie past the 320 x 200 screen. A colour of their own makes a clear
        // that runs too far show up.
        for (std::uint32_t i = 64000; i < 65536; ++i)
            video_buffer[i] = 9;
    }
    // Runs the effect and gives the virtual time it took.
    pc::Nanoseconds run(std::int16_t effect)
    {
        const pc::Nanoseconds start = machine.now();
        Screen_Transition(effect);
        return machine.now() - start;
    }
};

TEST_F(TransitionTest, CodesWithoutAnEffectChangeNothing)
{
    paint_window();
    set_dac(40, {1, 2, 3});
    const std::vector<std::uint8_t> before = window_bytes();
    const pc::DacPalette palette = machine.vga().dac().colors();
    for (const std::int16_t code : {std::int16_t{2}, std::int16_t{6}, std::int16_t{-1}, std::int16_t{INT16_MAX}}) {
        SCOPED_TRACE(code);
        // Restarted for each code, and after set_dac, so the log holds only what the effect itself
        // writes.
        machine.start_port_log();
        EXPECT_EQ(run(code), 0);
        EXPECT_TRUE(machine.port_log().empty());
        EXPECT_EQ(window_bytes(), before);
        EXPECT_EQ(machine.vga().dac().colors(), palette);
    }
}

TEST_F(TransitionTest, FadeToBlackLowersRegisters1To254By3APassOver20Ticks)
{
    paint_window();
    const std::vector<std::uint8_t> memory = window_bytes();
    set_dac(0, {10, 20, 30});
    set_dac(1, {63, 62, 61});
    set_dac(2, {4, 5, 0});
    set_dac(254, {5, 4, 63});
    set_dac(255, {40, 41, 42});
    Time_Delay(1);  // start on a tick, so each pass falls in its own tick
    const pc::Nanoseconds start = machine.now();
    std::vector<pc::DacColor> after_pass_1, after_pass_2;
    // Pass 1 falls at the start and pass 2 one tick later, so half a tick and one and a half ticks
    // are midway between passes.
    machine.schedule(start + BiosTickNs / 2, [&] { after_pass_1 = {dac(2), dac(254)}; });
    machine.schedule(start + 3 * BiosTickNs / 2, [&] { after_pass_2 = {dac(2), dac(254)}; });
    const std::uint32_t ticks = machine.tick_count();

    run(TRANSITION_FADE_BLACK);

    EXPECT_EQ(machine.tick_count() - ticks, 20u);
    // A component above 4 loses 3, and one of 4 or less goes straight to 0: 5 gives 2, but 4 gives
    // 0, not 1.
    EXPECT_EQ(after_pass_1, (std::vector<pc::DacColor>{{0, 2, 0}, {2, 0, 60}}));
    EXPECT_EQ(after_pass_2, (std::vector<pc::DacColor>{{0, 0, 0}, {0, 0, 57}}));
    // After 19 passes 63, 62 and 61 stand at 6, 5 and 4; the last pass makes them 3, 2 and 0.
    EXPECT_EQ(dac(1), (pc::DacColor{3, 2, 0}));
    EXPECT_EQ(dac(2), (pc::DacColor{0, 0, 0}));
    EXPECT_EQ(dac(254), (pc::DacColor{0, 0, 3}));
    EXPECT_EQ(dac(0), (pc::DacColor{10, 20, 30}));
    EXPECT_EQ(dac(255), (pc::DacColor{40, 41, 42}));
    // 20 passes take 61 or less to 0, 62 to 2 and 63 to 3.
    const auto faded = [](std::uint8_t v) { return static_cast<std::uint8_t>(v <= 61 ? 0 : v - 60); };
    // Registers 1, 2 and 254 were set by hand above; those between still start from the default
    // palette.
    for (int r = 3; r < 254; ++r) {
        const pc::DacColor d = pc::vga_default_palette()[r];
        EXPECT_EQ(dac(r), (pc::DacColor{faded(d.red), faded(d.green), faded(d.blue)})) << r;
    }
    EXPECT_EQ(window_bytes(), memory);
}

TEST_F(TransitionTest, FadeToWhiteRaisesRegisters0To254By4APass)
{
    paint_window();
    const std::vector<std::uint8_t> memory = window_bytes();
    set_dac(0, {0, 0, 0});
    set_dac(100, {0, 0, 0});
    set_dac(101, {62, 1, 60});
    set_dac(255, {1, 2, 3});
    Time_Delay(1);
    const pc::Nanoseconds start = machine.now();
    pc::DacColor after_1, after_15, after_16;
    machine.schedule(start + BiosTickNs / 2, [&] { after_1 = dac(100); });
    // Pass 15 falls 14 ticks after the start, so 14.5 ticks sees 15 x 4 = 60.
    machine.schedule(start + 29 * BiosTickNs / 2, [&] { after_15 = dac(100); });
    machine.schedule(start + 31 * BiosTickNs / 2, [&] { after_16 = dac(100); });
    const std::uint32_t ticks = machine.tick_count();

    run(TRANSITION_FADE_WHITE);

    EXPECT_EQ(machine.tick_count() - ticks, 20u);
    EXPECT_EQ(after_1, (pc::DacColor{4, 4, 4}));
    EXPECT_EQ(after_15, (pc::DacColor{60, 60, 60}));
    // A sixteenth step would give 64, past the 6-bit maximum, so the component stops at 63.
    EXPECT_EQ(after_16, (pc::DacColor{63, 63, 63}));
    for (int r = 0; r < 255; ++r)
        EXPECT_EQ(dac(r), (pc::DacColor{63, 63, 63})) << r;
    EXPECT_EQ(dac(255), (pc::DacColor{1, 2, 3}));
    EXPECT_EQ(window_bytes(), memory);
}

struct WipeCase {
    const char* what;
    std::int16_t code;
    std::int64_t frames;
};

TEST_F(TransitionTest, WipesAndDissolveClearTheScreenOnlyAndLeaveThePalette)
{
    // 80 frames for 320 columns is four columns a frame, two from each edge; 50 frames for 200
    // rows is four rows a frame.
    const WipeCase cases[] = {
        {"columns, one retrace a frame", TRANSITION_WIPE_COLUMNS, 80},
        {"rows, one retrace a frame", TRANSITION_WIPE_ROWS, 50},
        {"dissolve, no waits", TRANSITION_DISSOLVE, 0},
    };
    for (const WipeCase& c : cases) {
        SCOPED_TRACE(c.what);
        paint_window();
        set_dac(7, {1, 2, 3});
        const pc::DacPalette palette = machine.vga().dac().colors();
        machine.sync();
        const std::int64_t frames = machine.frames_synced();
        // 1,000,001 random places over 64,000 pixels is about 15.6 a pixel, which does not by
        // itself guarantee full cover. A fixed seed makes the result repeatable.
        dos_srand(1);

        run(c.code);

        const std::int64_t retraces = machine.frames_synced() - frames;
        EXPECT_GE(retraces, c.frames);
        // One retrace beyond those waited for is allowed, so even the dissolve, which waits for
        // none, may see one pass.
        EXPECT_LE(retraces, c.frames + 1);
        const std::vector<std::uint8_t> bytes = window_bytes();
        std::size_t screen_left = 0, hidden_changed = 0;
        for (std::size_t i = 0; i < 64000; ++i)
            screen_left += bytes[i] != 0;
        for (std::size_t i = 64000; i < bytes.size(); ++i)
            hidden_changed += bytes[i] != 9;
        EXPECT_EQ(hidden_changed, 0u);
        // From the sequence a program starts with, the dissolve's million places reach every pixel.
        EXPECT_EQ(screen_left, 0u);
        EXPECT_EQ(machine.vga().dac().colors(), palette);
    }
}

TEST_F(TransitionTest, ColumnWipeWorksInwardFromBothEdges)
{
    paint_window();
    // Just after the fifth frame: columns 0-9 and 310-319 are cleared, the rest not yet.
    std::vector<std::uint8_t> row;
    machine.sync();
    const std::int64_t first = machine.frames_synced();
    // Copies row 150 from inside the run, at the one frame numbered at.
    struct Watch : pc::FrameListener {
        std::int64_t at = 0;
        std::vector<std::uint8_t>* row = nullptr;
        void on_frame(const pc::Machine& m, std::int64_t frame, pc::Nanoseconds) override
        {
            if (frame != at)
                return;
            for (std::uint32_t x = 0; x < 320; ++x)
                row->push_back(m.ram_byte(0xA0000 + 150 * 320 + x));
        }
    } watch;
    watch.at = first + 5;  // the sixth retrace, before its lines are drawn
    watch.row = &row;
    machine.add_frame_listener(&watch);
    run(TRANSITION_WIPE_COLUMNS);
    // The listener is a local of this test while the machine belongs to the fixture, so it is
    // detached before it goes out of scope.
    machine.remove_frame_listener(&watch);
    ASSERT_EQ(row.size(), 320u);
    // Five frames at two columns an edge clear ten columns on each side.
    for (std::size_t x = 0; x < 320; ++x)
        EXPECT_EQ(row[x], (x < 10 || x >= 310) ? 0 : 7) << x;
}

// Records the offset of every store into the 64 KB window at 5000:0000 (nothing is kept).
struct StoreLog : pc::MemoryDevice {
    // Segment 5000h x 16. The mapped range is 64 KB, so linear - First always fits the 16-bit
    // offset.
    static constexpr std::uint32_t First = 0x50000;
    std::vector<std::uint16_t> offsets;
    std::uint8_t read8(std::uint32_t) override { return 0; }
    void write8(std::uint32_t linear, std::uint8_t) override { offsets.push_back(static_cast<std::uint16_t>(linear - First)); }
    std::uint8_t peek8(std::uint32_t) const override { return 0; }
};

TEST_F(TransitionTest, DissolveDrawsRowThenColumnFromTheDosGeneratorAMillionAndOneTimes)
{
    StoreLog log;
    machine.memory().map_device(StoreLog::First, StoreLog::First + 0xFFFF, &log);
    // The effect stores through video_buffer, so moving it sends each store to the log, including
    // repeats that the finished screen could not show.
    video_buffer = MK_FP<unsigned char>(0x5000, 0x0000);
    dos_srand(1);
    run(TRANSITION_DISSOLVE);
    video_buffer = MK_FP<unsigned char>(0xA000, 0x0000);

    ASSERT_EQ(log.offsets.size(), 1000001u);
    // rand() gives 346, 130, 10982, 1090 first: rows 146 and 182, both times column 130.
    EXPECT_EQ(log.offsets[0], 146 * 320 + 130);
    // 10982 % 200 = 182 and 1090 % 320 = 130.
    EXPECT_EQ(log.offsets[1], 182 * 320 + 130);
    // Every place, replayed from the generator's rule: state x 015A4E35h + 1, bits 16 to 30.
    std::uint32_t state = 1;
    const auto next = [&state] {
        state = state * 0x015A4E35u + 1;
        return static_cast<int>((state >> 16) & 0x7FFF);
    };
    std::size_t mismatches = 0;
    for (const std::uint16_t offset : log.offsets) {
        // Row and column are drawn in separate statements because the order of two calls within
        // one expression is not fixed, and swapping them would change every place.
        const int y = next() % 200;
        const int x = next() % 320;
        // Counted rather than expected one by one, so a wrong sequence gives one failure instead
        // of up to a million.
        mismatches += offset != y * 320 + x;
    }
    EXPECT_EQ(mismatches, 0u);
    // Two draws a pixel: the generator goes on with the 2,000,003rd value.
    EXPECT_EQ(dos_rand(), next());
    EXPECT_EQ(dos_rand(), next());
}

}  // namespace
