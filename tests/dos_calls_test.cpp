// The DOS-style calls that the old headers give a port: overlapping far moves and compares,
// 16-bit ports, the cursor, random numbers, and sound/nosound on the speaker's ports.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine_fixture.h"
#include "orbilo/dos.h"

namespace {

using DosCalls = MachineTest;

TEST_F(DosCalls, FarMovesGiveTheSourceEvenWhenTheBlocksOverlap)
{
    struct Case {
        std::uint16_t from, to, count;
    };
    // Up and down by a few bytes, and a run across the segment's end, where the offset wraps.
    for (const Case c : {Case{0x0000, 0x0003, 8}, Case{0x0003, 0x0000, 8}, Case{0xFFFC, 0x0002, 8}}) {
        SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to);
        const far_ptr<unsigned char> segment = MK_FP<unsigned char>(0x3000, 0);
        for (unsigned i = 0; i < 0x10000; i += 0x100)
            _fmemset(segment + static_cast<std::uint16_t>(i), 0, 0x100);
        for (std::uint16_t i = 0; i < c.count; ++i)
            segment[static_cast<std::uint16_t>(c.from + i)] = static_cast<unsigned char>(1 + i);
        _fmemmove(segment + c.to, segment + c.from, c.count);
        for (std::uint16_t i = 0; i < c.count; ++i)
            EXPECT_EQ(segment[static_cast<std::uint16_t>(c.to + i)], 1 + i);
    }
}

TEST_F(DosCalls, FarComparesTakeBytesAsUnsigned)
{
    const far_ptr<unsigned char> a = (far_ptr<unsigned char>)farmalloc(4);
    const far_ptr<unsigned char> b = (far_ptr<unsigned char>)farmalloc(4);
    _fmemcpy(a, "ab\x01z", 4);
    _fmemcpy(b, "ab\xFFz", 4);
    EXPECT_LT(_fmemcmp(a, b, 4), 0);
    EXPECT_GT(_fmemcmp(b, a, 4), 0);
    EXPECT_EQ(_fmemcmp(a, b, 2), 0);
    EXPECT_EQ(_fmemcmp(a, b, 0), 0);
}

TEST_F(DosCalls, WordPortsAreTheLowByteThenTheHigh)
{
    outport(0x3C4, 0x0F02);  // sequencer index 02h (Map Mask), data 0Fh
    EXPECT_EQ(inportb(0x3C4), 0x02);
    EXPECT_EQ(inpw(0x3C4), 0x0F02);
}

TEST_F(DosCalls, TheCursorMovesFromOneAndStaysForACellOffTheScreen)
{
    gotoxy(10, 3);
    EXPECT_EQ(wherex(), 10);
    EXPECT_EQ(wherey(), 3);
    cputs("ab");
    EXPECT_EQ(machine.console().screen_row(2), "         ab");
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 1}, {81, 1}, {1, 0}, {1, 26}}) {
        gotoxy(x, y);
        EXPECT_EQ(wherex(), 12);
        EXPECT_EQ(wherey(), 3);
    }
    cprintf("%c%d\r\n", 'x', 5);
    putch('!');
    EXPECT_EQ(machine.console().transcript(), "abx5\r\n!");
}

TEST_F(DosCalls, RandomStaysBelowItsLimitAndRandomizeFollowsTheClock)
{
    for (int n : {1, 2, 10, 320, 32767}) {
        for (int i = 0; i < 200; ++i) {
            const int value = dos_random(n);
            ASSERT_GE(value, 0);
            ASSERT_LT(value, n);
        }
    }
    EXPECT_EQ(dos_random(0), 0);
    delay(1000);
    dos_randomize();
    const int first = dos_rand();
    dos_srand(static_cast<std::uint16_t>(machine.tick_count()));
    EXPECT_EQ(dos_rand(), first);  // seeded from the tick count: the same run gives the same numbers
}

TEST_F(DosCalls, SoundProgramsCounterTwoAndNosoundClosesTheGate)
{
    outp(0x61, 0x80);  // another device's bit, which sound and nosound keep
    machine.start_port_log();
    sound(440);
    std::vector<pc::PortAccess> writes;
    for (const pc::PortAccess& access : machine.port_log())
        if (access.write)
            writes.push_back({access.port, static_cast<std::uint8_t>(access.value & (access.port == 0x61 ? 0xCF : 0xFF)), true});
    // 1,193,182 / 440 = 2711 = 0A97h; 61h as read (bits 4 and 5 are the clock's), gate and data set
    const std::vector<pc::PortAccess> tone = {{0x43, 0xB6, true}, {0x42, 0x97, true}, {0x42, 0x0A, true},
                                              {0x61, 0x83, true}};
    EXPECT_EQ(writes, tone);
    EXPECT_TRUE(machine.speaker().data());
    EXPECT_TRUE(machine.speaker().counter().gate());
    nosound();
    EXPECT_FALSE(machine.speaker().data());
    EXPECT_FALSE(machine.speaker().counter().gate());
    EXPECT_EQ(inp(0x61) & 0x83, 0x80);
    sound(0);  // nosound, not a divide error
    EXPECT_FALSE(machine.speaker().data());
    sound(5);  // below the counter's lowest tone: its longest count
    EXPECT_EQ(machine.speaker().counter().count_register(), 0xFFFF);
    EXPECT_TRUE(machine.log().notices().empty());
}

}  // namespace
