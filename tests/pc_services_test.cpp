// The services a DOS program of the time calls to find and use the PC: each a table of calls
// with the registers they must give, as the BIOS, DOS 5 and the mouse driver answered them.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "machine_fixture.h"
#include "orbilo/dos.h"
#include "orbilo/pc_services.h"

namespace {

using Want = std::optional<std::uint16_t>;

// One call: the interrupt, AX to DX going in, and what AX to DX must be coming out (none: any).
struct Call {
    const char* what;
    int number;
    std::uint16_t ax, bx = 0, cx = 0, dx = 0;
    Want want_ax = {}, want_bx = {}, want_cx = {}, want_dx = {};
    bool carry = false;
};

void run_calls(const std::vector<Call>& calls)
{
    for (const Call& c : calls) {
        SCOPED_TRACE(c.what);
        REGS in, out;
        in.x.ax = c.ax, in.x.bx = c.bx, in.x.cx = c.cx, in.x.dx = c.dx;
        int86(c.number, &in, &out);
        if (c.want_ax) {
            EXPECT_EQ(out.x.ax, *c.want_ax);
        }
        if (c.want_bx) {
            EXPECT_EQ(out.x.bx, *c.want_bx);
        }
        if (c.want_cx) {
            EXPECT_EQ(out.x.cx, *c.want_cx);
        }
        if (c.want_dx) {
            EXPECT_EQ(out.x.dx, *c.want_dx);
        }
        EXPECT_EQ(out.x.cflag, c.carry ? 1 : 0);
    }
}

using PcServices = MachineTest;

TEST_F(PcServices, DetectionFindsAVgaDos5AMouseAnd640Kb)
{
    run_calls({
        {"INT 10h 1A00h: VGA with colour display", 0x10, 0x1A00, 0x1234, 0, 0, 0x1A1A, 0x0008},
        {"INT 10h 0Fh: mode 03h, 80 columns, page 0", 0x10, 0x0F00, 0x1200, 0, 0, 0x5003, 0x0000},
        {"INT 10h 12h BL=10h: colour, 256 KB", 0x10, 0x1200, 0x0010, 0, 0, {}, 0x0003, 0x0009},
        {"INT 10h 1130h BH=03h: 8 x 8 font, 16 lines a character now, 25 rows",
         0x10,
         0x1130,
         0x0300,
         0,
         0,
         {},
         {},
         16,
         24},
        {"INT 21h 30h: DOS 5.0, OEM FFh", 0x21, 0x3000, 0x1234, 0x5678, 0, 0x0005, 0xFF00, 0x0000},
        {"INT 33h 0000h: a driver, two buttons", 0x33, 0x0000, 0, 0, 0, 0xFFFF, 0x0002},
        {"INT 33h 0024h: a serial mouse on IRQ 4", 0x33, 0x0024, 0, 0, 0, {}, 0x0626, 0x0204},
        {"INT 11h: coprocessor, pointing device, 80-column colour", 0x11, 0, 0, 0, 0, 0x0026},
        {"INT 12h: 640 KB", 0x12, 0, 0, 0, 0, 640},
        {"INT 21h 48h BX=FFFFh: not that much, BX the most there is",
         0x21,
         0x4800,
         0xFFFF,
         0,
         0,
         8,
         0x8000,
         {},
         {},
         true},
    });
    // The font pointer in ES:BP names the ROM's glyphs, as intr gives BP back.
    REGPACK pack{};
    pack.r_ax = 0x1130, pack.r_bx = 0x0300;
    dos_intr(0x10, &pack);
    EXPECT_EQ(pack.r_es, 0xF000u);
    EXPECT_EQ(pack.r_bp, 0xFA6Eu);
    pack = {};
    pack.r_ax = 0x1130, pack.r_bx = 0x0600;  // the 8 x 16 font: glyph 'A' row 2 is row 1 of the 8 x 8
    dos_intr(0x10, &pack);
    EXPECT_EQ(machine.ram_byte(pc::linear_address(pack.r_es, pack.r_bp + 'A' * 16 + 2)),
              machine.ram_byte(0xFFA6E + 'A' * 8 + 1));
}

TEST_F(PcServices, DosMemoryBlocksAndVectorsRoundTrip)
{
    REGS regs;
    SREGS segments;
    regs.h.ah = 0x48, regs.x.bx = 0x100;
    intdos(&regs, &regs);
    ASSERT_EQ(regs.x.cflag, 0);
    const std::uint16_t block = regs.x.ax;
    // Grows where it lies while the memory after it is free; shrinks; frees once.
    regs.h.ah = 0x4A, regs.x.bx = 0x2000, segments.es = block;
    intdosx(&regs, &regs, &segments);
    EXPECT_EQ(regs.x.cflag, 0);
    regs.h.ah = 0x49, segments.es = block;
    intdosx(&regs, &regs, &segments);
    EXPECT_EQ(regs.x.cflag, 0);
    regs.h.ah = 0x49, segments.es = block;
    intdosx(&regs, &regs, &segments);
    EXPECT_EQ(regs.x.cflag, 1);
    EXPECT_EQ(regs.x.ax, 9);

    // 35h gives an address that 25h takes back: a program restores the vector it saved.
    regs.x.ax = 0x351C;
    intdosx(&regs, &regs, &segments);
    const std::uint16_t saved_segment = segments.es, saved_offset = regs.x.bx;
    setvect(
        0x1C, +[] {});
    EXPECT_FALSE(machine.vector(0x1C) == machine.vector(0x08));
    regs.x.ax = 0x251C, regs.x.dx = saved_offset, segments.ds = saved_segment;
    intdosx(&regs, &regs, &segments);
    EXPECT_EQ(getvect(0x1C), pc::bios_user_tick);
}

TEST_F(PcServices, DosReadsALineAndTestsForKeys)
{
    REGS regs;
    regs.h.ah = 0x0B;
    intdos(&regs, &regs);
    EXPECT_EQ(regs.h.al, 0x00);  // no key yet
    regs.x.ax = 0x06FF, regs.x.dx = 0x00FF;
    intdos(&regs, &regs);
    EXPECT_NE(regs.x.flags & pc::ZeroFlag, 0);
    // Typed: a, b, Backspace, c, d, e (one more than the buffer holds), Enter.
    const char typed[] = {'a', 'b', '\b', 'c', 'd', 'e', '\r'};
    for (int i = 0; i < 7; ++i)
        machine.schedule_key(pc::ns_from_ms(200 * (i + 1)), {static_cast<std::uint8_t>(typed[i]), 0});
    const far_ptr<unsigned char> buffer = (far_ptr<unsigned char>)farmalloc(16);
    buffer[0] = 4;  // three characters and the carriage return
    SREGS segments;
    regs.h.ah = 0x0A, regs.x.dx = buffer.offset(), segments.ds = buffer.segment();
    intdosx(&regs, &regs, &segments);
    EXPECT_EQ(buffer[1], 3);
    EXPECT_EQ(std::string({char(buffer[2]), char(buffer[3]), char(buffer[4]), char(buffer[5])}), "acd\r");
    EXPECT_EQ(machine.console().transcript(), "ab\b \bcd\r");
}

TEST_F(PcServices, TextCellsTakeTheirAttributesAndTheCursorItsShape)
{
    run_calls({
        {"INT 10h 02h: cursor to row 3, column 5", 0x10, 0x0200, 0, 0, 0x0305},
        {"INT 10h 09h: three 'A' in yellow on blue", 0x10, 0x0900 | 'A', 0x001E, 3},
        {"INT 10h 03h: the cursor stayed, shape 0607h", 0x10, 0x0300, 0, 0, 0, {}, {}, 0x0607, 0x0305},
        {"INT 10h 08h: the cell's character and attribute", 0x10, 0x0800, 0, 0, 0, 0x1E41},
        {"INT 10h 0Ah: a 'B' that keeps the attribute", 0x10, 0x0A00 | 'B', 0, 1},
        {"INT 10h 08h: now 'B' in yellow on blue", 0x10, 0x0800, 0, 0, 0, 0x1E42},
        {"INT 10h 01h: cursor hidden", 0x10, 0x0100, 0, 0x2000},
        {"INT 10h 03h: its shape as set", 0x10, 0x0300, 0, 0, 0, {}, {}, 0x2000},
        {"INT 10h 0Eh: teletype 'Z' at the cursor", 0x10, 0x0E00 | 'Z', 0x000F},
        {"INT 10h 03h: the cursor moved on", 0x10, 0x0300, 0, 0, 0, {}, {}, {}, 0x0306},
        {"INT 10h 1003h BL=0: bright backgrounds", 0x10, 0x1003, 0x0000},
    });
    EXPECT_EQ(machine.console().screen_row(3), "     ZAA");
    EXPECT_EQ(machine.console().attribute_at(3, 5), 0x1E);  // the teletype kept the cell's attribute
    EXPECT_EQ(machine.console().attribute_at(3, 8), 0x07);
    EXPECT_EQ(machine.ram_byte(pc::BiosModeControlAddress) & pc::ModeControlBlink, 0);
    EXPECT_EQ(machine.vga().crtc()[pc::CrtcCursorStart] & 0x20, 0x20);

    // Scrolling a window up blanks its foot with BH; the rest of the screen stays.
    run_calls({{"INT 10h 06h: rows 3-4, columns 5-6 up by one in 4Fh", 0x10, 0x0601, 0x4F00, 0x0305, 0x0406}});
    EXPECT_EQ(machine.console().screen_row(3), "       A");
    EXPECT_EQ(machine.console().attribute_at(4, 5), 0x4F);
    EXPECT_EQ(machine.console().attribute_at(4, 7), 0x07);
}

TEST_F(PcServices, PaletteRegistersAndTheBorderGoThroughTheAttributeController)
{
    run_calls({
        {"INT 10h 1000h: palette register 1 to 3Fh", 0x10, 0x1000, 0x3F01},
        {"INT 10h 1007h: reads it back", 0x10, 0x1007, 0x0001, 0, 0, {}, 0x3F01},
        {"INT 10h 1001h: the border to 05h", 0x10, 0x1001, 0x0500},
        {"INT 10h 1008h: reads it back", 0x10, 0x1008, 0, 0, 0, {}, 0x0500},
        {"INT 10h 0Bh BH=00h: the border in text colour 1", 0x10, 0x0B00, 0x0001},
        {"INT 10h 1008h: the colour as palette register 1 has it", 0x10, 0x1008, 0, 0, 0, {}, 0x3F00},
        {"INT 10h 0Bh BH=01h: no CGA palette here", 0x10, 0x0B00, 0x0101},
    });
    EXPECT_EQ(machine.vga().attribute()[pc::AttrOverscan], 0x3F);
    EXPECT_TRUE(machine.vga().attribute().screen_shown());
    // 1009h gives all 17 back at ES:DX.
    const far_ptr<unsigned char> table = (far_ptr<unsigned char>)farmalloc(17);
    REGS regs;
    SREGS segments;
    regs.x.ax = 0x1009, regs.x.dx = table.offset(), segments.es = table.segment();
    int86x(0x10, &regs, &regs, &segments);
    EXPECT_EQ(table[1], 0x3F);
    EXPECT_EQ(table[16], 0x3F);
}

TEST_F(PcServices, ConioWritesItsAttributeInItsWindow)
{
    dos_window(11, 3, 20, 4);  // 10 columns, 2 rows
    dos_textattr(0x1F);
    cputs("0123456789ab\ncd");
    // Wrapped at the window's edge, scrolled in it, a line feed that only moves down.
    EXPECT_EQ(machine.console().screen_row(2), "          ab");
    EXPECT_EQ(machine.console().screen_row(3), "            cd");
    EXPECT_EQ(machine.console().attribute_at(3, 12), 0x1F);
    EXPECT_EQ(machine.console().attribute_at(3, 21), 0x07);
    EXPECT_EQ(wherex(), 5);
    EXPECT_EQ(wherey(), 2);
    gotoxy(1, 1);
    dos_clreol();
    EXPECT_EQ(machine.console().screen_row(2), "");
    EXPECT_EQ(machine.console().attribute_at(2, 19), 0x1F);
    // gettext and puttext copy cells with their attributes.
    std::uint8_t cells[4];
    ASSERT_TRUE(dos_gettext(13, 4, 14, 4, cells));
    EXPECT_EQ(cells[0], 'c');
    EXPECT_EQ(cells[1], 0x1F);
    ASSERT_TRUE(dos_puttext(1, 1, 2, 1, cells));
    EXPECT_EQ(machine.console().screen_row(0), "cd");
    EXPECT_FALSE(dos_gettext(79, 1, 81, 1, cells));
}

TEST_F(PcServices, Mode13hTextIsDrawnInTheColourOfBl)
{
    set_mode(0x13);
    REGS regs;
    regs.h.ah = 0x0E, regs.h.al = 'A', regs.h.bl = 0x2C;
    int86(0x10, &regs, &regs);
    // The glyph's ink in colour 2Ch on black, and the cursor one cell on.
    int ink = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const std::uint8_t pixel = window(static_cast<std::uint16_t>(y * 320 + x));
            EXPECT_TRUE(pixel == 0 || pixel == 0x2C);
            ink += pixel == 0x2C;
        }
    EXPECT_GT(ink, 10);
    regs.h.ah = 0x08, regs.h.bh = 0;
    regs.h.ah = 0x02, regs.x.dx = 0;
    int86(0x10, &regs, &regs);
    regs.h.ah = 0x08;
    int86(0x10, &regs, &regs);
    EXPECT_EQ(regs.h.al, 'A');  // the BIOS reads the glyph back
    regs.h.ah = 0x0F;
    int86(0x10, &regs, &regs);
    EXPECT_EQ(regs.x.ax, 0x2813);
}

TEST_F(PcServices, ThePlanarModesKeepTheirCellsOutOfTheTextScreen)
{
    set_mode(0x12);
    const std::vector<std::uint8_t> text_before = ram_bytes(0xB8000, 4000);
    REGS regs;
    regs.h.ah = 0x0E, regs.h.al = 'A', regs.h.bl = 0x0F;
    int86(0x10, &regs, &regs);
    cputs("text");
    EXPECT_EQ(first_ram_change(text_before, 0xB8000), -1);
    regs.h.ah = 0x0F;
    int86(0x10, &regs, &regs);
    EXPECT_EQ(regs.x.ax, 0x5012);  // 80 columns
    EXPECT_EQ(ram(0x484), 29);     // 30 rows
    EXPECT_EQ(ram(0x485), 16);
    ASSERT_EQ(machine.log().notices().size(), 1u);
}

struct ClockTest : MachineTest {
    ClockTest() : MachineTest(config()) {}
    static pc::MachineConfig config()
    {
        pc::MachineConfig c;
        c.time_of_day_ns = pc::ns_from_ms(((23 * 60 + 59) * 60 + 58) * 1000LL);  // 23:59:58
        c.start_date = {1993, 12, 31, 5};
        return c;
    }
};

TEST_F(ClockTest, EveryClockReadsTheMachinesTimeAndDate)
{
    EXPECT_EQ(dos_time(nullptr), 757'382'397);  // 1993-12-31 23:59:57 UTC, to the tick
    (void)inp(0x3C4);
    run_calls({
        {"INT 1Ah 02h: 23:59:57 in BCD (to the tick)", 0x1A, 0x0200, 0, 0, 0, {}, {}, 0x2359, 0x5700},
        {"INT 1Ah 04h: 1993-12-31 in BCD", 0x1A, 0x0400, 0, 0, 0, {}, {}, 0x1993, 0x1231},
        {"INT 21h 2Ah: 1993-12-31, a Friday", 0x21, 0x2A00, 0, 0, 0, 0x2A05, {}, 1993, 0x0C1F},
    });
    const long started = dos_clock();
    delay(3000);
    // Three seconds of virtual time later: past midnight, a new year and a Saturday.
    EXPECT_NEAR(dos_clock() - started, 3 * 18.2, 1);
    const DosDateTime now = dos_now();
    EXPECT_EQ(now.year, 1994);
    EXPECT_EQ(now.month, 1);
    EXPECT_EQ(now.day, 1);
    EXPECT_EQ(now.weekday, 6);
    EXPECT_EQ(now.hour * 60 + now.minute, 0);
    run_calls({{"INT 1Ah 00h: the midnight flag, once", 0x1A, 0x0000, 0, 0, 0, 0x0001}});
    run_calls({{"INT 1Ah 00h: and then not", 0x1A, 0x0000, 0, 0, 0, 0x0000}});
}

TEST_F(PcServices, AReadOfTheClockIsNotAWait)
{
    // Two or three reads in a row, by any route, cost microseconds; a loop of them skips to the
    // next tick.
    const pc::Nanoseconds before = machine.now();
    REGS regs;
    for (int i = 0; i < 3; ++i) {
        regs.h.ah = 0x00;
        int86(0x1A, &regs, &regs);
    }
    EXPECT_LT(machine.now() - before, pc::ns_from_us(100));
    (void)inp(0x3C4);  // some other work between: the next reads are another three
    const far_ptr<std::uint16_t> low = MK_FP<std::uint16_t>(0, 0x46C);
    const far_ptr<std::uint16_t> high = MK_FP<std::uint16_t>(0, 0x46E);
    for (int i = 0; i < 3; ++i)
        (void)(low[0] + high[0]);
    EXPECT_LT(machine.now() - before, pc::ns_from_us(100));
    (void)inp(0x3C4);
    const long ticks = dos_biostime_ticks();
    while (dos_biostime_ticks() == ticks) {}
    EXPECT_NEAR(pc::seconds_from_ns(machine.now()), 1.0 / 18.2065, 1e-3);
}

TEST_F(PcServices, TimerCounterZeroReadsBackItsCount)
{
    // Mode 3 from the BIOS: the count runs down by two, twice a period of 65,536 clocks.
    const auto latched_count = [] {
        outp(0x43, 0x00);  // latch counter 0
        const int low = inp(0x40);
        return low | inp(0x40) << 8;
    };
    delay(10);  // 11,932 clocks in: 65,536 - 2 x 11,932
    const int first = latched_count();
    EXPECT_NEAR(first, 65536 - 2 * 11932, 8);
    EXPECT_EQ(first % 2, 0);
    // The latch holds while its two bytes are read; the live count has moved on by then.
    outp(0x43, 0x00);
    const pc::Nanoseconds at_latch = machine.now();
    delay(1);
    const int low = inp(0x40);
    const int held = low | inp(0x40) << 8;
    EXPECT_EQ(held, machine.pit().counter(0).count_at(at_latch));
    EXPECT_NE(latched_count(), held);
    // Mode 2 with a reload of 1,000: once down a period.
    outp(0x43, 0x34);
    outp(0x40, 1000 & 0xFF);
    outp(0x40, 1000 >> 8);
    delay(2);  // 2,386 clocks: 386 into the third period
    EXPECT_NEAR(latched_count(), 1000 - 386, 4);
}

TEST_F(PcServices, TheMouseReportsWhereItIsAndWhatWasPressed)
{
    run_calls({
        {"INT 33h 0000h: reset", 0x33, 0x0000, 0, 0, 0, 0xFFFF, 2},
        {"INT 33h 0003h: in the middle, no button", 0x33, 0x0003, 0, 0, 0, {}, 0, 320, 100},
        {"INT 33h 0007h: x from 100 to 200", 0x33, 0x0007, 0, 200, 100},
        {"INT 33h 0003h: pulled into the range", 0x33, 0x0003, 0, 0, 0, {}, 0, 200, 100},
    });
    machine.move_mouse({150, 50, pc::MouseLeft});
    machine.sync();
    machine.move_mouse({400, 20, 0});  // clamped to 200
    machine.sync();
    run_calls({
        {"INT 33h 0003h: where it went, the button up", 0x33, 0x0003, 0, 0, 0, {}, 0, 200, 20},
        {"INT 33h 0005h: one left press, at 150,50", 0x33, 0x0005, 0, 0, 0, 0, 1, 150, 50},
        {"INT 33h 0005h: counted once", 0x33, 0x0005, 0, 0, 0, 0, 0},
        {"INT 33h 0006h: one left release", 0x33, 0x0006, 0, 0, 0, 0, 1, 200, 20},
        {"INT 33h 000Bh: mickeys since reset: back where it was across, 160 up",
         0x33,
         0x000B,
         0,
         0,
         0,
         {},
         {},
         0,
         static_cast<std::uint16_t>(-160)},
        {"INT 33h 000Bh: then none", 0x33, 0x000B, 0, 0, 0, {}, {}, 0, 0},
        {"INT 33h 0004h: set to 120,180", 0x33, 0x0004, 0, 120, 180},
        {"INT 33h 0003h: there", 0x33, 0x0003, 0, 0, 0, {}, 0, 120, 180},
    });
}

// What the program's mouse handler saw: AX to DX at each call.
std::vector<std::vector<std::uint16_t>> mouse_calls;
void note_mouse_event()
{
    const REGS& regs = dos_cpu_registers();
    mouse_calls.push_back({regs.x.ax, regs.x.bx, regs.x.cx, regs.x.dx});
}

TEST_F(PcServices, TheMouseCallsTheProgramsHandlerForTheEventsItAsksFor)
{
    mouse_calls.clear();
    REGS regs;
    SREGS segments;
    regs.x.ax = 0x0000;
    int86(0x33, &regs, &regs);
    regs.x.ax = 0x000C, regs.x.cx = 0x0002;  // left presses only
    regs.x.dx = dos_handler_offset(note_mouse_event);
    segments.es = dos_handler_segment(note_mouse_event);
    int86x(0x33, &regs, &regs, &segments);
    machine.move_mouse({10, 10, 0});
    machine.sync();
    machine.move_mouse({20, 30, pc::MouseLeft});
    machine.sync();
    machine.move_mouse({20, 30, 0});
    machine.sync();
    const std::vector<std::vector<std::uint16_t>> want = {{0x0002, pc::MouseLeft, 20, 30}};
    EXPECT_EQ(mouse_calls, want);
}

TEST_F(PcServices, TheMouseCursorIsDrawnIntoTheScreenAndTakenAwayAgain)
{
    REGS regs;
    regs.x.ax = 0x0000;
    int86(0x33, &regs, &regs);
    // Text mode: the cell under the cursor (column 40, row 12) shows its attribute inverted.
    machine.memory().write8(pc::text_cell_address(0, {12, 40}) + 1, 0x1E);
    regs.x.ax = 0x0001;
    int86(0x33, &regs, &regs);
    EXPECT_EQ(machine.console().attribute_at(12, 40), 0x61);
    regs.x.ax = 0x0002;
    int86(0x33, &regs, &regs);
    EXPECT_EQ(machine.console().attribute_at(12, 40), 0x1E);
    // Mode 13h: the arrow's tip at the pixel (160, 100), white inside a black edge; the picture
    // back as it was once hidden, and again after a move.
    set_mode(0x13);
    for (std::uint16_t i = 0; i < 64000; i += 7)
        machine.memory().write8(0xA0000 + i, 0x33);
    const std::vector<std::uint8_t> before = window_bytes(64000);
    regs.x.ax = 0x0001;
    int86(0x33, &regs, &regs);
    EXPECT_EQ(window(100 * 320 + 160), 0x00);
    EXPECT_EQ(window(103 * 320 + 161), 0x0F);
    EXPECT_EQ(window(100 * 320 + 170), before[100 * 320 + 170]);
    regs.x.ax = 0x0004, regs.x.cx = 20, regs.x.dx = 20;
    int86(0x33, &regs, &regs);
    EXPECT_EQ(window(100 * 320 + 160), before[100 * 320 + 160]);
    EXPECT_EQ(window(20 * 320 + 10), 0x00);
    regs.x.ax = 0x0002;
    int86(0x33, &regs, &regs);
    EXPECT_EQ(first_ram_change(before, 0xA0000), -1);
}

TEST(MousePosition, APointOfThePictureMapsToTheDriversScreen)
{
    struct Case {
        int x, y, width, height, want_x, want_y;
    };
    for (const Case c : {Case{160, 100, 320, 200, 320, 100}, Case{719, 399, 720, 400, 639, 199},
                         Case{-5, 900, 320, 200, 0, 199}, Case{5, 5, 0, 0, 0, 0}}) {
        const pc::MouseInput input = pc::mouse_position_for_picture(c.x, c.y, c.width, c.height, 0);
        EXPECT_EQ(input.x, c.want_x);
        EXPECT_EQ(input.y, c.want_y);
    }
}

}  // namespace
