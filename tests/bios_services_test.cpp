// The registers of a software interrupt and the BIOS and DOS services behind int86: each
// function's results and carry flag, and the word said once about a service the PC lacks.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "orbilo/dos.h"
#include "machine_fixture.h"

namespace {

// Pointers to members let one loop run the same checks on AX, BX, CX and DX. Writing the word must
// show in both halves, and writing the high half must leave the low one alone: 1234h becomes
// AB34h.
TEST(Registers, TheByteViewsAreTheWordsHalves)
{
    struct View {
        std::uint16_t WORDREGS::*word;
        std::uint8_t BYTEREGS::*low;
        std::uint8_t BYTEREGS::*high;
    };
    const View views[] = {{&WORDREGS::ax, &BYTEREGS::al, &BYTEREGS::ah},
                          {&WORDREGS::bx, &BYTEREGS::bl, &BYTEREGS::bh},
                          {&WORDREGS::cx, &BYTEREGS::cl, &BYTEREGS::ch},
                          {&WORDREGS::dx, &BYTEREGS::dl, &BYTEREGS::dh}};
    for (const View& view : views) {
        REGS regs;
        regs.x.*view.word = 0x1234;
        EXPECT_EQ(regs.h.*view.low, 0x34);
        EXPECT_EQ(regs.h.*view.high, 0x12);
        regs.h.*view.high = 0xAB;
        EXPECT_EQ(regs.x.*view.word, 0xAB34);
    }
    REGS fresh;
    // The OR is zero only if every one of these registers starts at zero.
    EXPECT_EQ(fresh.x.ax | fresh.x.bx | fresh.x.cx | fresh.x.dx | fresh.x.si | fresh.x.di | fresh.x.cflag, 0);
}

using Services = MachineTest;

// A call of one function with AX, BX, CX and DX, and the registers and carry it must give.
struct ServiceCase {
    const char* what;
    int number;
    std::uint16_t ax, bx, cx, dx;
    // BX is passed in, but no result is expected of it. In the first case AX comes back as 5003h:
    // 80 columns (50h) in AH, mode 03h in AL. The calls that set carry must leave AX as it was.
    std::uint16_t want_ax, want_cx, want_dx;
    bool carry;
};

TEST_F(Services, EachFunctionGivesItsRegistersAndCarry)
{
    // At start the machine is in text mode 03h, at midnight.
    const ServiceCase cases[] = {
        {"INT 10h 0Fh: mode 03h, 80 columns", 0x10, 0x0F00, 0, 0, 0, 0x5003, 0, 0, false},
        {"INT 10h 02h: cursor to row 5, column 7", 0x10, 0x0200, 0, 0, 0x0507, 0x0200, 0, 0x0507, false},
        {"INT 16h 02h: no shift key down", 0x16, 0x0200, 0, 0, 0, 0x0200, 0, 0, false},
        {"INT 1Ah 00h: the tick count at midnight", 0x1A, 0x0000, 0, 0, 0, 0x0000, 0, 0, false},
        {"INT 21h 2Ch: midnight", 0x21, 0x2C00, 0, 0, 0, 0x2C00, 0, 0, false},
        {"INT 21h 02h: writes DL, gives it in AL", 0x21, 0x0200, 0, 0, 'Q', 0x0200 | 'Q', 0, 'Q', false},
        {"INT 10h 4Fh: not emulated", 0x10, 0x4F00, 0, 0, 0, 0x4F00, 0, 0, true},
        {"INT 21h 3Dh: not emulated", 0x21, 0x3D00, 0, 0, 0, 0x3D00, 0, 0, true},
        {"INT 10h 1Ch: not emulated", 0x10, 0x1C00, 0, 0, 0, 0x1C00, 0, 0, true},
        {"INT 33h 0025h: not emulated", 0x33, 0x0025, 0, 0, 0, 0x0025, 0, 0, true},
        {"INT 34h: no service at all", 0x34, 0x0000, 0, 0, 0, 0x0000, 0, 0, true},
    };
    for (const ServiceCase& c : cases) {
        SCOPED_TRACE(c.what);
        REGS in, out;
        in.x.ax = c.ax, in.x.bx = c.bx, in.x.cx = c.cx, in.x.dx = c.dx;
        EXPECT_EQ(int86(c.number, &in, &out), c.want_ax);
        EXPECT_EQ(out.x.cx, c.want_cx);
        EXPECT_EQ(out.x.dx, c.want_dx);
        EXPECT_EQ(out.x.cflag, c.carry ? 1 : 0);
        EXPECT_EQ((out.x.flags & pc::CarryFlag) != 0, c.carry);
    }
    // DOS wrote its character where the BIOS had put the cursor.
    EXPECT_EQ(machine.console().screen_row(5), "       Q");
    EXPECT_EQ(machine.console().cursor_column(), 8);
    EXPECT_EQ(machine.console().transcript(), "Q");
}

TEST_F(Services, AMissingServiceIsNamedOnceInHex)
{
    REGS regs;
    for (int i = 0; i < 3; ++i) {
        regs.x.ax = 0x4F01;
        int86(0x10, &regs, &regs);
        regs.x.ax = 0x0100;
        int86(0x34, &regs, &regs);
    }
    using Notice = pc::MachineLog::Notice;
    const std::vector<Notice> said = {
        {"bios: INT 10h function 4Fh is not emulated; the call returns with the carry flag set", 3},
        {"bios: INT 34h is not emulated; the call returns with the carry flag set", 3},
    };
    EXPECT_EQ(machine.log().notices(), said);
}

TEST_F(Services, PixelsInMode13h)
{
    REGS regs;
    regs.x.ax = 0x0013;
    int86(0x10, &regs, &regs);
    // Function 0Ch takes the colour in AL, the column in CX and the row in DX.
    regs.x.ax = 0x0C2A;  // colour 2Ah
    regs.x.cx = 10;
    regs.x.dx = 20;
    int86(0x10, &regs, &regs);
    EXPECT_EQ(window(20 * 320 + 10), 0x2A);
    // CX and DX still hold column 10 and row 20 from the write, so this reads the same pixel back.
    // The colour returns in AL, hence the mask.
    regs.x.ax = 0x0D00;
    EXPECT_EQ(int86(0x10, &regs, &regs) & 0xFF, 0x2A);
    // The BIOS forms the offset in 16 bits, as the mode's own arithmetic does.
    regs.x.ax = 0x0C07;
    regs.x.cx = 0;
    regs.x.dx = 205;  // 205 x 320 = 65,600: offset 64
    int86(0x10, &regs, &regs);
    EXPECT_EQ(window(64), 7);
}

TEST_F(Services, TheDacCallsSetAndReadColoursOneAndByBlocks)
{
    REGS regs;
    regs.x.ax = 0x1010;
    regs.x.bx = 7;
    // For a single DAC register, BX holds its number, and red, green and blue travel in DH, CH and
    // CL.
    regs.h.dh = 10, regs.h.ch = 20, regs.h.cl = 30;
    int86(0x10, &regs, &regs);
    EXPECT_EQ(dac(7), (pc::DacColor{10, 20, 30}));
    REGS back;
    back.x.ax = 0x1015;
    back.x.bx = 7;
    int86(0x10, &back, &back);
    EXPECT_EQ(back.h.dh, 10);
    EXPECT_EQ(back.h.ch, 20);
    EXPECT_EQ(back.h.cl, 30);

    // Two colours of three bytes each, with values 40 to 45, so a swapped or shifted component
    // shows.
    const far_ptr<unsigned char> table = (far_ptr<unsigned char>)farmalloc(6);
    for (int i = 0; i < 6; ++i)
        table[i] = static_cast<unsigned char>(40 + i);
    SREGS segments;
    // The block calls find their table at ES:DX, so they need int86x, which also passes segment
    // registers.
    segments.es = FP_SEG(table);
    regs.x.ax = 0x1012;
    regs.x.bx = 100;
    regs.x.cx = 2;
    regs.x.dx = FP_OFF(table);
    int86x(0x10, &regs, &regs, &segments);
    EXPECT_EQ(dac(100), (pc::DacColor{40, 41, 42}));
    EXPECT_EQ(dac(101), (pc::DacColor{43, 44, 45}));
    // Reads one colour back into the same table; ES and DX still point to it. Register 7 replaces
    // the first three bytes, and the fourth keeps its 43.
    regs.x.ax = 0x1017;
    regs.x.bx = 7;
    regs.x.cx = 1;
    int86x(0x10, &regs, &regs, &segments);
    EXPECT_EQ(table[0], 10);
    EXPECT_EQ(table[1], 20);
    EXPECT_EQ(table[2], 30);
    EXPECT_EQ(table[3], 43);  // beyond the one register asked for
}

TEST_F(Services, TheTeletypeWritesOnTheScreenOnly)
{
    REGS regs;
    for (char c : std::string("ab\ncd")) {
        regs.h.ah = 0x0E;
        regs.h.al = static_cast<std::uint8_t>(c);
        int86(0x10, &regs, &regs);
    }
    EXPECT_EQ(machine.console().screen_row(0), "ab");
    EXPECT_EQ(machine.console().screen_row(1), "  cd");  // a line feed moves down only
    // Unlike the character DOS wrote in the table test above, teletype output does not reach the
    // transcript.
    EXPECT_EQ(machine.console().transcript(), "");
}

// Function 01h only looks, reporting an empty buffer by the zero flag; function 00h removes the
// key.
TEST_F(Services, TheKeyServiceTestsAndReadsTheBuffer)
{
    REGS regs;
    regs.h.ah = 0x01;
    int86(0x16, &regs, &regs);
    EXPECT_NE(regs.x.flags & pc::ZeroFlag, 0);  // nothing waits
    machine.keyboard().push({'k', 0x25});
    regs.h.ah = 0x01;
    int86(0x16, &regs, &regs);
    EXPECT_EQ(regs.x.flags & pc::ZeroFlag, 0);
    // The scan code 25h is in AH and the character 'k', 6Bh, in AL.
    EXPECT_EQ(regs.x.ax, 0x256B);
    EXPECT_TRUE(kbhit());  // a test leaves the key where it is
    regs.h.ah = 0x00;
    EXPECT_EQ(int86(0x16, &regs, &regs), 0x256B);
    EXPECT_FALSE(kbhit());
    // The buffer is empty now, so the read has to wait until the key arrives at 300 ms. The key
    // has no character, which leaves AL zero.
    machine.schedule_key(pc::ns_from_ms(300), {0, pc::ScanUp});
    regs.h.ah = 0x00;
    EXPECT_EQ(int86(0x16, &regs, &regs), pc::ScanUp << 8);  // waits for it on virtual time
    EXPECT_GE(machine.now(), pc::ns_from_ms(300));
}

struct ServicesBeforeMidnight : MachineTest {
    // Static because it runs to build the base class's argument, before the fixture itself exists.
    static pc::MachineConfig config_at(pc::Nanoseconds time_of_day_ns)
    {
        pc::MachineConfig config;
        config.time_of_day_ns = time_of_day_ns;
        return config;
    }
    // A day has 86,400,000 ms, so the clock starts at 23:59:59.9.
    ServicesBeforeMidnight() : MachineTest(config_at(pc::ns_from_ms(86'400'000 - 100))) {}
};

TEST_F(ServicesBeforeMidnight, TheTimeServicesFollowTheTickCountAndReportMidnightOnce)
{
    REGS regs;
    regs.h.ah = 0x2C;
    intdos(&regs, &regs);
    EXPECT_EQ(regs.h.ch, 23);
    EXPECT_EQ(regs.h.cl, 59);
    EXPECT_EQ(regs.h.dh, 59);
    // From 100 ms before midnight this ends about 100 ms after it, when the tick count has
    // restarted and is only a tick or two.
    delay(200);  // past midnight
    regs.h.ah = 0x00;
    int86(0x1A, &regs, &regs);
    EXPECT_EQ(regs.h.al, 1);
    // The tick count comes back with its high word in CX and its low word in DX.
    EXPECT_EQ((std::uint32_t{regs.x.cx} << 16) | regs.x.dx, machine.tick_count());
    EXPECT_LT(machine.tick_count(), 5u);
    EXPECT_EQ(machine.ram_byte(pc::BiosMidnightFlagAddress), 0);  // the read cleared it
    regs.h.ah = 0x00;
    int86(0x1A, &regs, &regs);
    EXPECT_EQ(regs.h.al, 0);
}

TEST_F(Services, TheDosStringAndTheProgramsEnd)
{
    const far_ptr<char> text = (far_ptr<char>)farmalloc(16);
    // The 12 bytes include no terminating zero: the '$' ends the string and is not printed itself.
    _fmemcpy(text, "fire$ignored", 12);
    REGS regs;
    SREGS segments;
    segread(&segments);
    EXPECT_EQ(segments.ds, pc::ProgramSegment);
    // Function 09h reads its string at DS:DX, so DS is switched from the program's segment to the
    // text's.
    segments.ds = FP_SEG(text);
    regs.h.ah = 0x09;
    regs.x.dx = FP_OFF(text);
    intdosx(&regs, &regs, &segments);
    EXPECT_EQ(machine.console().transcript(), "fire");

    // AL carries the exit code, 3. The call ends the program by throwing, so reaching the line
    // after it is a failure.
    regs.x.ax = 0x4C03;
    try {
        intdos(&regs, &regs);
        FAIL() << "INT 21h function 4Ch returned";
    } catch (const pc::MachineStopped& stop) {
        EXPECT_EQ(stop.reason(), pc::StopReason::program_exit);
        EXPECT_EQ(stop.exit_code(), 3);
    }
}

}  // namespace
