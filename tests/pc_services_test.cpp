// The services a DOS program of the time calls to find and use the PC: each a table of calls
// with the registers they must give, as the BIOS, DOS 5 and the mouse driver answered them.

#include <gtest/gtest.h>

#include <bit>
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
        {"INT 10h 0Bh BH=01h: no CGA palette in text mode", 0x10, 0x0B00, 0x0101},
        {"INT 10h 1007h: palette register 1 as it was", 0x10, 0x1007, 0x0001, 0, 0, {}, 0x3F01},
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

TEST_F(PcServices, TheCgaPaletteSelectSetsTheFourColourModesRegisters)
{
    // The 4-colour modes' palette, as the mode byte of the data area names one of them.
    machine.memory().write8(pc::BiosVideoModeAddress, 0x04);
    run_calls({
        {"INT 10h 0Bh BH=01h BL=1: cyan, magenta, white", 0x10, 0x0B00, 0x0101},
        {"INT 10h 1007h: register 1 cyan", 0x10, 0x1007, 0x0001, 0, 0, {}, 0x0301},
        {"INT 10h 1007h: register 3 white", 0x10, 0x1007, 0x0003, 0, 0, {}, 0x0703},
        {"INT 10h 0Bh BH=00h BL=19h: blue background, bright colours", 0x10, 0x0B00, 0x0019},
        {"INT 10h 1007h: register 0 bright blue", 0x10, 0x1007, 0x0000, 0, 0, {}, 0x1100},
        {"INT 10h 1007h: register 2 bright magenta", 0x10, 0x1007, 0x0002, 0, 0, {}, 0x1502},
        {"INT 10h 0Bh BH=01h BL=0: green, red, brown, still bright", 0x10, 0x0B00, 0x0100},
        {"INT 10h 1007h: register 1 bright green", 0x10, 0x1007, 0x0001, 0, 0, {}, 0x1201},
    });
    EXPECT_EQ(machine.ram_byte(0x466), 0x19);
    EXPECT_TRUE(machine.log().notices().empty());
}

// INT 10h 1Bh: the 64 bytes of the video state, with the static functionality table's address.
TEST_F(PcServices, TheVideoStateTableDescribesTheMode)
{
    const far_ptr<unsigned char> state = (far_ptr<unsigned char>)farmalloc(64);
    const auto call = [&] {
        REGS regs;
        SREGS segments;
        regs.x.ax = 0x1B00, regs.x.bx = 0, regs.x.di = state.offset(), segments.es = state.segment();
        int86x(0x10, &regs, &regs, &segments);
        return regs.h.al;
    };
    const auto word = [&](int at) { return state[at] | state[at + 1] << 8; };
    run_calls({{"INT 10h 02h: cursor to row 4, column 9", 0x10, 0x0200, 0, 0, 0x0409}});
    ASSERT_EQ(call(), 0x1B);
    const std::uint32_t table = (std::uint32_t)word(2) * 16 + (std::uint32_t)word(0);
    EXPECT_EQ(table, 0xFB000u);
    EXPECT_EQ(state[0x04], 0x03);    // mode
    EXPECT_EQ(word(0x05), 80);       // columns
    EXPECT_EQ(word(0x07), 0x1000);   // page size
    EXPECT_EQ(word(0x0B), 0x0409);   // page 0's cursor, column then row
    EXPECT_EQ(word(0x1B), 0x0607);   // its shape as the data area keeps it
    EXPECT_EQ(word(0x1E), 0x3D4);    // the CRTC's port
    EXPECT_EQ(state[0x22], 25);      // rows
    EXPECT_EQ(word(0x23), 16);       // character height
    EXPECT_EQ(state[0x25], 0x08);    // VGA with a colour display
    EXPECT_EQ(word(0x27), 16);       // colours
    EXPECT_EQ(state[0x29], 8);       // pages
    EXPECT_EQ(state[0x2A], 2);       // 400 lines
    EXPECT_EQ(state[0x2D] & 0x20, 0x20);  // blinking
    EXPECT_EQ(state[0x31], 3);       // 256 KB
    // The static table names the modes this BIOS sets: 03h, 0Dh, 0Eh, 10h, 12h, 13h.
    EXPECT_EQ(machine.ram_byte(table), 0x08);
    EXPECT_EQ(machine.ram_byte(table + 1), 0x60);
    EXPECT_EQ(machine.ram_byte(table + 2), 0x0D);
    set_mode(0x13);
    ASSERT_EQ(call(), 0x1B);
    EXPECT_EQ(state[0x04], 0x13);
    EXPECT_EQ(word(0x27), 256);
    EXPECT_EQ(state[0x29], 1);
    EXPECT_EQ(state[0x2A], 0);  // 200 lines
    set_mode(0x12);
    ASSERT_EQ(call(), 0x1B);
    EXPECT_EQ(state[0x22], 30);
    EXPECT_EQ(state[0x2A], 3);  // 480 lines
}

TEST_F(PcServices, SettingTheClockAndTheDate)
{
    // At midnight of Friday 1 January 1993.
    run_calls({
        {"INT 21h 2Dh: 12:34:56.00", 0x21, 0x2D00, 0, 0x0C22, 0x3800, 0x2D00},
        {"INT 21h 2Ch: read back at the tick at or after it", 0x21, 0x2C00, 0, 0, 0, {}, {}, 0x0C22, 0x3801},
        {"INT 21h 2Dh: hour 24 refused", 0x21, 0x2D00, 0, 0x1800, 0, 0x2DFF},
        {"INT 21h 2Dh: minute 60 refused", 0x21, 0x2D00, 0, 0x0A3C, 0, 0x2DFF},
        {"INT 21h 2Dh: second 60 refused", 0x21, 0x2D00, 0, 0x0A00, 0x3C00, 0x2DFF},
        {"INT 21h 2Dh: hundredths 100 refused", 0x21, 0x2D00, 0, 0x0A00, 0x0064, 0x2DFF},
        {"INT 21h 2Ch: the time as set before", 0x21, 0x2C00, 0, 0, 0, {}, {}, 0x0C22, 0x3801},
        {"INT 1Ah 02h: the real-time clock set with it", 0x1A, 0x0200, 0, 0, 0, {}, {}, 0x1234, 0x5600},
        {"INT 21h 2Bh: 29 February 2001 refused", 0x21, 0x2B00, 0, 2001, 0x021D, 0x2BFF},
        {"INT 21h 2Bh: 1979 refused", 0x21, 0x2B00, 0, 1979, 0x0C1F, 0x2BFF},
        {"INT 21h 2Bh: 2100 refused", 0x21, 0x2B00, 0, 2100, 0x0101, 0x2BFF},
        {"INT 21h 2Bh: 13th month refused", 0x21, 0x2B00, 0, 1995, 0x0D01, 0x2BFF},
        {"INT 21h 2Bh: 29 February 2000", 0x21, 0x2B00, 0, 2000, 0x021D, 0x2B00},
        {"INT 21h 2Ah: a Tuesday", 0x21, 0x2A00, 0, 0, 0, 0x2A02, {}, 2000, 0x021D},
        {"INT 1Ah 04h: the clock's date set with it", 0x1A, 0x0400, 0, 0, 0, {}, {}, 0x2000, 0x0229},
        {"INT 1Ah 03h: the clock alone to 08:00:00", 0x1A, 0x0300, 0, 0x0800, 0x0000},
        {"INT 1Ah 02h: the clock's time", 0x1A, 0x0200, 0, 0, 0, {}, {}, 0x0800, 0x0000},
        {"INT 21h 2Ch: DOS's time kept", 0x21, 0x2C00, 0, 0, 0, {}, {}, 0x0C22, 0x3801},
        {"INT 1Ah 03h: 25 o'clock refused", 0x1A, 0x0300, 0, 0x2500, 0, {}, {}, {}, {}, true},
        {"INT 1Ah 03h: no BCD refused", 0x1A, 0x0300, 0, 0x0A00, 0, {}, {}, {}, {}, true},
        {"INT 1Ah 05h: the clock alone to 31 December 1999", 0x1A, 0x0500, 0, 0x1999, 0x1231},
        {"INT 1Ah 04h: read back", 0x1A, 0x0400, 0, 0, 0, {}, {}, 0x1999, 0x1231},
        {"INT 1Ah 05h: 30 February refused", 0x1A, 0x0500, 0, 0x1999, 0x0230, {}, {}, {}, {}, true},
        {"INT 21h 2Ah: DOS's date kept", 0x21, 0x2A00, 0, 0, 0, 0x2A02, {}, 2000, 0x021D},
        {"INT 1Ah 01h: the tick count to 1 (a tick past midnight)", 0x1A, 0x0100, 0, 0, 1},
        {"INT 1Ah 00h: it counts from there, no midnight passed", 0x1A, 0x0000, 0, 0, 0, 0x0000, {}, 0, 1},
        {"INT 21h 2Ch: DOS's time with it", 0x21, 0x2C00, 0, 0, 0, {}, {}, 0x0000, 0x0005},
        {"INT 21h 2Ah: the same day", 0x21, 0x2A00, 0, 0, 0, 0x2A02, {}, 2000, 0x021D},
        {"INT 21h 2Dh: 23:59:59.50", 0x21, 0x2D00, 0, 0x173B, 0x3B32, 0x2D00},
    });
    delay(1000);
    run_calls({
        {"INT 21h 2Ah: midnight passed into March", 0x21, 0x2A00, 0, 0, 0, 0x2A03, {}, 2000, 0x0301},
        {"INT 21h 2Ch: the next day's first second", 0x21, 0x2C00, 0, 0, 0, {}, {}, 0x0000},
    });
    // The C library's names over them; stime's seconds count as time() counts them.
    EXPECT_FALSE(dos_set_date(1999, 2, 29));
    EXPECT_FALSE(dos_set_time(-1, 0, 0, 0));
    EXPECT_TRUE(dos_set_time_since_1970(946'684'800 + 3'600));  // 1 January 2000, 01:00
    EXPECT_EQ(dos_time(nullptr), 946'684'800 + 3'600);
    EXPECT_FALSE(dos_set_time_since_1970(100));  // 1970: before DOS's years
    dos_set_biostime_ticks(0x10000);
    EXPECT_EQ(dos_biostime_ticks(), 0x10000);
    EXPECT_TRUE(machine.log().notices().empty());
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

// DOS's standard output goes through the teletype as DOS's console driver sent it: glyphs in
// colour 07h, a line feed a new line, the screen scrolled at its foot.
TEST_F(PcServices, DosOutputIsDrawnInMode13h)
{
    set_mode(0x13);
    dos_printf("AB\nC");
    const auto cell_ink = [this](int row, int column) {
        int ink = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const std::uint8_t pixel = window(static_cast<std::uint16_t>((row * 8 + y) * 320 + column * 8 + x));
                EXPECT_TRUE(pixel == 0 || pixel == pc::DosTeletypeColour);
                ink += pixel != 0;
            }
        return ink;
    };
    EXPECT_GT(cell_ink(0, 1), 10);  // B
    EXPECT_GT(cell_ink(1, 0), 10);  // C at the start of the next line
    EXPECT_EQ(cell_ink(0, 2), 0);
    EXPECT_EQ(machine.console().cursor_row(), 1);
    EXPECT_EQ(machine.console().cursor_column(), 1);
    REGS regs;
    regs.h.ah = 0x02, regs.h.dl = 'D';  // INT 21h 02h goes the same way
    intdos(&regs, &regs);
    EXPECT_GT(cell_ink(1, 1), 10);
    for (int i = 0; i < 24; ++i)
        dos_printf("\n");
    EXPECT_GT(cell_ink(0, 0), 10);  // C and D scrolled to the top
    EXPECT_EQ(cell_ink(0, 2), 0);
    EXPECT_EQ(machine.console().transcript(), "AB\nCD" + std::string(24, '\n'));
    EXPECT_TRUE(machine.log().notices().empty());
}

// The 16-colour modes draw characters as their BIOS did: the glyph of the mode's character
// height in the colour on black, one byte of each plane a line, read back by its shape, XORed
// away again with bit 7; scrolled and blanked through the planes; never in the text memory.
TEST_F(PcServices, TheSixteenColourModesDrawCharactersInThePlanes)
{
    struct Mode {
        std::uint8_t mode;
        int columns, rows, height;
    };
    for (const Mode m : {Mode{0x12, 80, 30, 16}, Mode{0x10, 80, 25, 14}, Mode{0x0D, 40, 25, 8}}) {
        SCOPED_TRACE(m.mode);
        set_mode(m.mode);
        const std::vector<std::uint8_t> text_before = ram_bytes(0xB8000, 4000);
        const auto line_of = [&](unsigned plane, int row, int column, int line) {
            return machine.vga().plane_byte(plane, static_cast<std::uint16_t>((row * m.height + line) * m.columns + column));
        };
        const auto cell_ink = [&](unsigned plane, int row, int column) {
            int ink = 0;
            for (int line = 0; line < m.height; ++line)
                ink += std::popcount(line_of(plane, row, column, line));
            return ink;
        };
        const auto character_at = [](int row, int column) {
            REGS regs;
            regs.h.ah = 0x02, regs.h.bh = 0, regs.h.dh = static_cast<std::uint8_t>(row), regs.h.dl = static_cast<std::uint8_t>(column);
            int86(0x10, &regs, &regs);
            regs.h.ah = 0x08, regs.h.bh = 0;
            int86(0x10, &regs, &regs);
            return regs.x.ax;
        };
        REGS regs;
        regs.h.ah = 0x0E, regs.h.al = 'A', regs.h.bl = 0x0C;  // light red: planes 2 and 3
        int86(0x10, &regs, &regs);
        EXPECT_GT(cell_ink(2, 0, 0), 10);
        for (int line = 0; line < m.height; ++line) {
            EXPECT_EQ(line_of(0, 0, 0, line) | line_of(1, 0, 0, line), 0);
            EXPECT_EQ(line_of(2, 0, 0, line), line_of(3, 0, 0, line));
        }
        EXPECT_EQ(machine.console().cursor_column(), 1);
        EXPECT_EQ(character_at(0, 0), 'A');
        EXPECT_EQ(machine.vga().graphics()[0x05], 0x00);  // the controller as the mode set left it
        EXPECT_EQ(machine.vga().graphics()[0x01], 0x00);
        EXPECT_EQ(machine.vga().graphics()[0x08], 0xFF);

        regs.h.ah = 0x09, regs.h.al = 'A', regs.h.bh = 0, regs.h.bl = 0x8C, regs.x.cx = 1;  // XOR
        int86(0x10, &regs, &regs);
        EXPECT_EQ(cell_ink(2, 0, 0) + cell_ink(3, 0, 0), 0);

        // DOS's output in colour 07h (planes 0-2); the screen scrolls at its foot.
        dos_printf("S\nT");
        EXPECT_GT(cell_ink(0, 0, 0), 10);
        EXPECT_EQ(cell_ink(3, 0, 0), 0);
        EXPECT_EQ(character_at(1, 0), 'T');
        regs.h.ah = 0x02, regs.h.bh = 0, regs.h.dh = static_cast<std::uint8_t>(m.rows - 1), regs.h.dl = 0;
        int86(0x10, &regs, &regs);
        dos_printf("\n");
        EXPECT_EQ(character_at(0, 0), 'T');
        EXPECT_EQ(cell_ink(0, 1, 0), 0);

        // INT 10h 06h blanks in the colour in BH.
        regs.x.ax = 0x0600, regs.h.bh = 0x01, regs.x.cx = 0;
        regs.h.dh = static_cast<std::uint8_t>(m.rows - 1), regs.h.dl = static_cast<std::uint8_t>(m.columns - 1);
        int86(0x10, &regs, &regs);
        EXPECT_EQ(line_of(0, m.rows - 1, m.columns - 1, m.height - 1), 0xFF);
        EXPECT_EQ(line_of(1, 0, 0, 0), 0x00);
        EXPECT_EQ(first_ram_change(text_before, 0xB8000), -1);
    }
    EXPECT_TRUE(machine.log().notices().empty());
}

// INT 10h 05h in mode 0Dh: eight pages of 8 KB, the CRTC shown the page from its first byte,
// and each page's characters drawn where the page lies.
TEST_F(PcServices, TheSixteenColourPagesAreShownAndDrawnOn)
{
    set_mode(0x0D);
    run_calls({
        {"INT 10h 05h: page 3", 0x10, 0x0503},
        {"INT 10h 0Fh: page 3 active", 0x10, 0x0F00, 0, 0, 0, 0x280D, 0x0300},
        {"INT 10h 05h: page 8 is not there", 0x10, 0x0508},
        {"INT 10h 0Fh: still page 3", 0x10, 0x0F00, 0, 0, 0, 0x280D, 0x0300},
    });
    EXPECT_EQ(machine.vga().start_address(), 0x6000);
    REGS regs;
    regs.h.ah = 0x0A, regs.h.al = 'W', regs.h.bh = 3, regs.h.bl = 0x0F, regs.x.cx = 1;
    int86(0x10, &regs, &regs);
    int ink = 0;
    for (int line = 0; line < 8; ++line)
        ink += std::popcount(machine.vga().plane_byte(0, static_cast<std::uint16_t>(0x6000 + line * 40)));
    EXPECT_GT(ink, 10);
    EXPECT_EQ(machine.vga().plane_byte(0, 0), 0);
}

// The DAC's colour pages and pixel mask and the light pen, as a VGA's BIOS answers them.
TEST_F(PcServices, TheColourPagesPixelMaskAndLightPen)
{
    set_mode(0x12);
    run_calls({
        {"INT 10h 101Ah: four pages of 64, page 0", 0x10, 0x101A, 0xFFFF, 0, 0, {}, 0x0000},
        {"INT 10h 1013h BL=01h: page 2", 0x10, 0x1013, 0x0201},
        {"INT 10h 101Ah: page 2 of 64", 0x10, 0x101A, 0, 0, 0, {}, 0x0200},
        {"INT 10h 1013h BL=00h: sixteen pages of 16", 0x10, 0x1013, 0x0100},
        {"INT 10h 1013h BL=01h: page 5", 0x10, 0x1013, 0x0501},
        {"INT 10h 101Ah: page 5 of 16", 0x10, 0x101A, 0, 0, 0, {}, 0x0501},
        {"INT 10h 1018h: pixel mask 0Fh", 0x10, 0x1018, 0x000F},
        {"INT 10h 1019h: read back", 0x10, 0x1019, 0, 0, 0, {}, 0x000F},
        {"INT 10h 04h: the light pen is not down", 0x10, 0x0400, 0, 0, 0, 0x0000},
    });
    EXPECT_EQ(machine.vga().attribute()[0x14], 0x05);
    EXPECT_EQ(machine.vga().attribute()[0x10] & 0x80, 0x80);
    EXPECT_EQ(machine.vga().dac().pixel_mask(), 0x0F);
    set_mode(0x13);
    run_calls({{"INT 10h 1013h: mode 13h has no pages", 0x10, 0x1013, 0x0100}});
    EXPECT_EQ(machine.vga().attribute()[0x10] & 0x80, 0x00);
    EXPECT_TRUE(machine.log().notices().empty());
}

// INT 21h 0Ch: the keys typed ahead are thrown away before the input function in AL runs.
TEST_F(PcServices, DosFlushesTheKeysTypedAheadBeforeItReads)
{
    machine.keyboard().push({'a', 0x1E});
    machine.keyboard().push({'b', 0x30});
    run_calls({{"INT 21h 0C06h DL=FFh: nothing left to read", 0x21, 0x0C06, 0, 0, 0x00FF, 0x0C00}});
    EXPECT_TRUE(machine.keyboard().empty());
    machine.keyboard().push({'c', 0x2E});
    run_calls({
        {"INT 21h 0C00h: the flush alone", 0x21, 0x0C00, 0, 0, 0, 0x0C00},
        {"INT 21h 06h DL=FFh: none", 0x21, 0x0600, 0, 0, 0x00FF, 0x0600},
    });
    machine.keyboard().push({'d', 0x20});
    run_calls({{"INT 21h 06h DL=FFh: d", 0x21, 0x0600, 0, 0, 0x00FF, 0x0664}});
}

TEST_F(PcServices, PixelsOfTheSixteenColourModesGoThroughThePlanes)
{
    for (const std::uint8_t mode : {0x12, 0x0D}) {
        SCOPED_TRACE(mode);
        set_mode(mode);
        run_calls({
            {"INT 10h 0Ch: light red at 101,50", 0x10, 0x0C0C, 0, 101, 50},
            {"INT 10h 0Dh: read back", 0x10, 0x0D00, 0, 101, 50, 0x0D0C},
            {"INT 10h 0Dh: its neighbour black", 0x10, 0x0D00, 0, 100, 50, 0x0D00},
            {"INT 10h 0Ch: XOR 03h", 0x10, 0x0C83, 0, 101, 50},
            {"INT 10h 0Dh: now 0Fh", 0x10, 0x0D00, 0, 101, 50, 0x0D0F},
        });
        const int bytes_per_row = mode == 0x0D ? 40 : 80;
        EXPECT_EQ(machine.vga().plane_byte(3, static_cast<std::uint16_t>(50 * bytes_per_row + 12)), 0x04);  // column 101: bit 5 of byte 12
        EXPECT_EQ(machine.vga().graphics()[0x08], 0xFF);  // the controller as the mode set left it
        EXPECT_EQ(machine.vga().graphics()[0x05], 0x00);
    }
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
    // Text mode: positions are whole 8 x 8 cells of the 640 x 200 screen.
    run_calls({
        {"INT 33h 0000h: reset", 0x33, 0x0000, 0, 0, 0, 0xFFFF, 2},
        {"INT 33h 0003h: in the middle, no button", 0x33, 0x0003, 0, 0, 0, {}, 0, 320, 96},
        {"INT 33h 0007h: x from 100 to 200", 0x33, 0x0007, 0, 200, 100},
        {"INT 33h 0003h: pulled into the range", 0x33, 0x0003, 0, 0, 0, {}, 0, 200, 96},
    });
    machine.move_mouse({150, 50, 640, 200, pc::MouseLeft});
    machine.sync();
    machine.move_mouse({400, 20, 640, 200, 0});  // clamped to 200
    machine.sync();
    run_calls({
        {"INT 33h 0003h: where it went, the button up", 0x33, 0x0003, 0, 0, 0, {}, 0, 200, 16},
        {"INT 33h 0005h: one left press, at the cell of 150,50", 0x33, 0x0005, 0, 0, 0, 0, 1, 144, 48},
        {"INT 33h 0005h: counted once", 0x33, 0x0005, 0, 0, 0, 0, 0},
        {"INT 33h 0006h: one left release", 0x33, 0x0006, 0, 0, 0, 0, 1, 200, 16},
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
        {"INT 33h 0003h: there, in its cell", 0x33, 0x0003, 0, 0, 0, {}, 0, 120, 176},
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
    machine.move_mouse({10, 10, 640, 200, 0});
    machine.sync();
    machine.move_mouse({24, 32, 640, 200, pc::MouseLeft});
    machine.sync();
    machine.move_mouse({24, 32, 640, 200, 0});
    machine.sync();
    const std::vector<std::vector<std::uint16_t>> want = {{0x0002, pc::MouseLeft, 24, 32}};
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

// Mode 12h: the cursor drawn into the four planes through the graphics controller, which the
// program finds as it left it.
TEST_F(PcServices, TheMouseCursorIsDrawnInTheSixteenColourModes)
{
    set_mode(0x12);
    const auto colour = [this](int x, int y) {
        int value = 0;
        for (unsigned plane = 0; plane < 4; ++plane)
            value |= ((machine.vga().plane_byte(plane, static_cast<std::uint16_t>(y * 80 + x / 8)) >> (7 - x % 8)) & 1) << plane;
        return value;
    };
    // Colour 1 everywhere, then the program's own write mode 2 and bit mask.
    machine.port_out(0x3C4, 0x02);
    machine.port_out(0x3C5, 0x01);
    for (std::uint32_t i = 0; i < 640 * 480 / 8; ++i)
        machine.memory().write8(0xA0000 + i, 0xFF);
    machine.port_out(0x3CE, 0x05);
    machine.port_out(0x3CF, 0x02);
    machine.port_out(0x3CE, 0x08);
    machine.port_out(0x3CF, 0x3C);
    REGS regs;
    regs.x.ax = 0x0000;
    int86(0x33, &regs, &regs);
    regs.x.ax = 0x0004, regs.x.cx = 301, regs.x.dx = 200;  // the tip across a byte's edge
    int86(0x33, &regs, &regs);
    regs.x.ax = 0x0001;
    int86(0x33, &regs, &regs);
    EXPECT_EQ(colour(301, 200), 0x00);  // the arrow's black edge
    EXPECT_EQ(colour(302, 203), 0x0F);  // white inside
    EXPECT_EQ(colour(310, 200), 0x01);  // the picture through the arrow's screen mask
    EXPECT_EQ(colour(300, 200), 0x01);  // beside it
    EXPECT_EQ(machine.vga().graphics()[0x05], 0x02);
    EXPECT_EQ(machine.vga().graphics()[0x08], 0x3C);
    EXPECT_EQ(machine.vga().graphics().index(), 0x08);
    EXPECT_EQ(machine.vga().sequencer()[0x02], 0x01);
    regs.x.ax = 0x0002;
    int86(0x33, &regs, &regs);
    for (int y = 198; y < 218; ++y)
        for (int x = 296; x < 320; ++x)
            ASSERT_EQ(colour(x, y), 0x01) << x << "," << y;
    EXPECT_TRUE(machine.log().notices().empty());
}

// The program's handlers for the functions that take one, each noting its name and AX.
std::vector<std::pair<char, std::uint16_t>> handler_calls;
void handler_a() { handler_calls.push_back({'a', dos_cpu_registers().x.ax}); }
void handler_b() { handler_calls.push_back({'b', dos_cpu_registers().x.ax}); }
void handler_shift() { handler_calls.push_back({'s', dos_cpu_registers().x.ax}); }

// INT 33h with every register a function may take or give.
struct MouseRegisters {
    std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, es = 0;
};
MouseRegisters mouse_call(MouseRegisters in)
{
    REGS regs;
    SREGS segments;
    regs.x.ax = in.ax, regs.x.bx = in.bx, regs.x.cx = in.cx, regs.x.dx = in.dx, regs.x.si = in.si, regs.x.di = in.di;
    segments.es = in.es;
    int86x(0x33, &regs, &regs, &segments);
    EXPECT_EQ(regs.x.cflag, 0);
    return {regs.x.ax, regs.x.bx, regs.x.cx, regs.x.dx, regs.x.si, regs.x.di, segments.es};
}
MouseRegisters mouse_call(std::uint16_t ax, pc::InterruptHandler handler, std::uint16_t cx)
{
    return mouse_call({ax, 0, cx, dos_handler_offset(handler), 0, 0, dos_handler_segment(handler)});
}

TEST_F(PcServices, TheMouseHandlersCanBeSwappedAndKeyedToShiftCtrlAlt)
{
    handler_calls.clear();
    mouse_call({0x0000});
    mouse_call(0x000C, handler_a, 0x0002);  // left presses
    // 14h: the new handler and mask in, the old ones out.
    const MouseRegisters swapped = mouse_call(0x0014, handler_b, 0x0004);  // left releases
    EXPECT_EQ(swapped.cx, 0x0002);
    EXPECT_EQ(swapped.es, dos_handler_segment(handler_a));
    EXPECT_EQ(swapped.dx, dos_handler_offset(handler_a));
    // 18h: Shift with a left press; a mask with no key is refused.
    EXPECT_EQ(mouse_call(0x0018, handler_shift, 0x0022).ax, 0x0018);
    EXPECT_EQ(mouse_call(0x0018, handler_shift, 0x0002).ax, 0xFFFF);
    const MouseRegisters found = mouse_call({0x0019, 0, 0x0020});
    EXPECT_EQ(found.cx, 0x0022);
    EXPECT_EQ(found.bx, dos_handler_segment(handler_shift));
    EXPECT_EQ(found.dx, dos_handler_offset(handler_shift));
    EXPECT_EQ(mouse_call({0x0019, 0, 0x0040}).cx, 0);  // none for Ctrl
    const auto click = [this] {
        machine.move_mouse({24, 32, 640, 200, pc::MouseLeft});
        machine.sync();
        machine.move_mouse({24, 32, 640, 200, 0});
        machine.sync();
    };
    click();
    machine.memory().write8(pc::BiosShiftFlagsAddress, pc::ShiftLeft);
    click();
    machine.memory().write8(pc::BiosShiftFlagsAddress, 0);
    const std::vector<std::pair<char, std::uint16_t>> want = {{'b', 0x0004}, {'s', 0x0002}};
    EXPECT_EQ(handler_calls, want);
    // 00h takes every handler away.
    mouse_call({0x0000});
    EXPECT_EQ(mouse_call({0x0019, 0, 0x0020}).cx, 0);
}

TEST_F(PcServices, TheMouseStateIsSavedAndRestored)
{
    EXPECT_EQ(mouse_call({0x0015}).bx, 2 * pc::MouseDriver::StateWords);
    const far_ptr<unsigned char> buffer = (far_ptr<unsigned char>)farmalloc(2 * pc::MouseDriver::StateWords);
    mouse_call({0x0000});
    mouse_call({0x0007, 0, 80, 400});
    mouse_call({0x0004, 0, 160, 40});
    mouse_call({0x001A, 30, 40, 60});
    mouse_call(0x000C, handler_a, 0x0002);
    mouse_call({0x0016, 0, 0, buffer.offset(), 0, 0, buffer.segment()});
    mouse_call({0x0000});
    mouse_call({0x001A, 50, 50, 50});
    EXPECT_EQ(mouse_call({0x0003}).cx, 320);
    mouse_call({0x0017, 0, 0, buffer.offset(), 0, 0, buffer.segment()});
    const MouseRegisters at = mouse_call({0x0003});
    EXPECT_EQ(at.cx, 160);
    EXPECT_EQ(at.dx, 40);
    mouse_call({0x0004, 0, 600, 0});
    EXPECT_EQ(mouse_call({0x0003}).cx, 400);  // the range came back too
    const MouseRegisters sensitivity = mouse_call({0x001B});
    EXPECT_EQ(sensitivity.bx, 30);
    EXPECT_EQ(sensitivity.cx, 40);
    EXPECT_EQ(sensitivity.dx, 60);
    EXPECT_EQ(mouse_call(0x0014, handler_b, 0).dx, dos_handler_offset(handler_a));
    // A buffer of nonsense gives a driver within its bounds: hidden at most, a range in order.
    for (unsigned i = 0; i < 2 * pc::MouseDriver::StateWords; ++i)
        buffer[i] = 0xA5;
    mouse_call({0x0017, 0, 0, buffer.offset(), 0, 0, buffer.segment()});
    mouse_call({0x0001});
    EXPECT_FALSE(machine.mouse().cursor_shown());
    machine.move_mouse({0, 0, 640, 200, pc::MouseLeft});
    machine.sync();
}

TEST_F(PcServices, TheMouseCursorKeepsOutOfAnAreaAndOffADisabledDriver)
{
    mouse_call({0x0000});
    mouse_call({0x0001});
    ASSERT_TRUE(machine.mouse().cursor_shown());
    // 10h: an area away from the cursor leaves it; one under it hides it until 01h.
    mouse_call({0x0010, 0, 0, 0, 64, 16});
    EXPECT_TRUE(machine.mouse().cursor_shown());
    mouse_call({0x0010, 0, 300, 90, 330, 100});
    EXPECT_FALSE(machine.mouse().cursor_shown());
    EXPECT_EQ(machine.console().attribute_at(12, 40), 0x07);
    mouse_call({0x0001});
    EXPECT_TRUE(machine.mouse().cursor_shown());
    // 1Dh/1Eh: the cursor on page 1.
    mouse_call({0x001D, 1});
    EXPECT_EQ(mouse_call({0x001E}).bx, 1);
    EXPECT_EQ(machine.ram_byte(pc::text_cell_address(1, {12, 40}) + 1), 0x70);
    EXPECT_EQ(machine.console().attribute_at(12, 40), 0x07);
    mouse_call({0x001D, 0});
    // 1Fh: the driver lets the mouse go and takes its cursor away; 20h brings both back.
    const MouseRegisters disabled = mouse_call({0x001F});
    EXPECT_EQ(disabled.ax, 0x001F);
    EXPECT_EQ(disabled.es, 0);
    EXPECT_EQ(disabled.bx, 0);
    EXPECT_FALSE(machine.mouse().cursor_shown());
    machine.move_mouse({0, 0, 640, 200, pc::MouseLeft});
    machine.sync();
    EXPECT_EQ(mouse_call({0x0003}).cx, 320);
    EXPECT_EQ(mouse_call({0x0005}).bx, 0);
    mouse_call({0x0020});
    EXPECT_TRUE(machine.mouse().cursor_shown());
    // 0Ah BX=1: the CRTC's cursor at the mouse's cell in lines 0-7; hidden, the BIOS's again.
    mouse_call({0x000A, 1, 0, 7});
    EXPECT_EQ(machine.console().attribute_at(12, 40), 0x07);
    EXPECT_EQ(machine.vga().crtc()[pc::CrtcCursorLocationHigh] << 8 | machine.vga().crtc()[pc::CrtcCursorLocationLow], 12 * 80 + 40);
    EXPECT_EQ(machine.vga().crtc()[pc::CrtcCursorStart], 0);
    EXPECT_EQ(machine.vga().crtc()[pc::CrtcCursorEnd], 7);
    mouse_call({0x0002});
    EXPECT_EQ(machine.vga().crtc()[pc::CrtcCursorLocationHigh] << 8 | machine.vga().crtc()[pc::CrtcCursorLocationLow], 0);
    EXPECT_EQ(machine.vga().crtc()[pc::CrtcCursorStart], 13);  // 0607h in the 16-line cell
    // 13h and 1Ch are taken; 21h resets as 00h does.
    mouse_call({0x0013, 0, 0, 32});
    mouse_call({0x001C, 4});
    const MouseRegisters reset = mouse_call({0x0021});
    EXPECT_EQ(reset.ax, 0xFFFF);
    EXPECT_EQ(reset.bx, 2);
    EXPECT_TRUE(machine.log().notices().empty());
}

// Each mode's screen as the driver makes it at a mode set and at reset: the ranges, the cell a
// position snaps to, and where a point of the picture (the window's, any size) lands on it.
TEST_F(PcServices, TheMouseScreenFollowsTheMode)
{
    struct Case {
        const char* what;
        std::uint8_t mode;
        int x, y, width, height;  // the point of the picture
        std::uint16_t want_x, want_y, want_max_x, want_max_y;
    };
    const Case cases[] = {
        {"text: 8 x 8 cells of 640 x 200", 0x03, 719, 399, 720, 400, 632, 192, 632, 192},
        {"13h: x doubled", 0x13, 161, 99, 320, 200, 322, 99, 638, 199},
        {"13h in a window twice the size", 0x13, 321, 199, 640, 400, 320, 99, 638, 199},
        {"0Dh: x doubled", 0x0D, 319, 199, 320, 200, 638, 199, 638, 199},
        {"0Eh: 640 x 200", 0x0E, 639, 0, 640, 200, 639, 0, 639, 199},
        {"10h: 640 x 350", 0x10, 320, 349, 640, 350, 320, 349, 639, 349},
        {"12h: 640 x 480", 0x12, 100, 479, 640, 480, 100, 479, 639, 479},
        {"12h from a window of 800 x 600", 0x12, 400, 300, 800, 600, 320, 240, 639, 479},
        {"12h: a point beyond the picture is its edge", 0x12, 5000, -40, 640, 480, 639, 0, 639, 479},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set_mode(c.mode);
        REGS regs;
        regs.x.ax = 0x0000;
        int86(0x33, &regs, &regs);
        machine.move_mouse(pc::mouse_position_for_picture(c.x, c.y, c.width, c.height, 0));
        machine.sync();
        regs.x.ax = 0x0003;
        int86(0x33, &regs, &regs);
        EXPECT_EQ(regs.x.cx, c.want_x);
        EXPECT_EQ(regs.x.dx, c.want_y);
        regs.x.ax = 0x0004, regs.x.cx = 0x7FFF, regs.x.dx = 0x7FFF;  // the far corner of the range
        int86(0x33, &regs, &regs);
        regs.x.ax = 0x0003;
        int86(0x33, &regs, &regs);
        EXPECT_EQ(regs.x.cx, c.want_max_x);
        EXPECT_EQ(regs.x.dx, c.want_max_y);
    }
    // A mode set alone gives the new mode's ranges, the pointer kept inside them.
    set_mode(0x13);
    REGS regs;
    regs.x.ax = 0x0000;
    int86(0x33, &regs, &regs);
    set_mode(0x12);
    regs.x.ax = 0x0004, regs.x.cx = 600, regs.x.dx = 470;
    int86(0x33, &regs, &regs);
    regs.x.ax = 0x0003;
    int86(0x33, &regs, &regs);
    EXPECT_EQ(regs.x.cx, 600);
    EXPECT_EQ(regs.x.dx, 470);
}

}  // namespace
