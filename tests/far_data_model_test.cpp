// The DOS data model in far memory: each element has the size the DOS compilers gave its type,
// p + 1 steps by it, C's operators work on elements and pointers, huge pointers carry into the
// segment.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "machine_fixture.h"
#include "orbilo/dos.h"

namespace {

using FarDataModel = MachineTest;

// Writes -2 through a far pointer to T at 3000:0010 and reports how many bytes changed, the step
// of p + 1 and the value read back.
template <typename T>
void expect_layout(MachineTest& test, unsigned bytes, long read_back)
{
    const far_ptr<T> p = MK_FP<T>(0x3000, 0x0010);
    const far_ptr<unsigned char> filler = MK_FP<unsigned char>(0x3000, 0x0010);
    for (unsigned i = 0; i < 8; ++i)
        filler[i] = 0xAA;
    *p = static_cast<T>(-2);
    unsigned written = 0;
    while (written < 8 && test.ram(0x30010 + written) != 0xAA)
        ++written;
    EXPECT_EQ(written, bytes);
    EXPECT_EQ((p + 1).offset() - p.offset(), static_cast<int>(bytes));
    EXPECT_EQ(static_cast<long>(static_cast<T>(*p)), read_back);
    EXPECT_EQ(test.ram(0x30010), 0xFE);  // little-endian: the low byte first
}

TEST_F(FarDataModel, ElementsHaveTheDosCompilersSizes)
{
    {
        SCOPED_TRACE("int: 16 bits, sign-extended");
        expect_layout<int>(*this, 2, -2);
    }
    {
        SCOPED_TRACE("unsigned: 16 bits");
        expect_layout<unsigned>(*this, 2, 0xFFFE);
    }
    {
        SCOPED_TRACE("short: 16 bits");
        expect_layout<short>(*this, 2, -2);
    }
    {
        SCOPED_TRACE("long: 32 bits");
        expect_layout<long>(*this, 4, -2);
    }
    {
        SCOPED_TRACE("unsigned long: 32 bits");
        expect_layout<unsigned long>(*this, 4, 0xFFFFFFFEL);
    }
    {
        SCOPED_TRACE("char: 8 bits");
        expect_layout<char>(*this, 1, -2);
    }
}

TEST_F(FarDataModel, TextCellsAreWordsOfTheScreen)
{
    // unsigned far *scr = MK_FP(0xB800, 0): one character and attribute a cell, not two cells.
    const far_ptr<unsigned> screen = MK_FP<unsigned>(0xB800, 0);
    const std::string text = "HELLO";
    for (std::size_t i = 0; i < text.size(); ++i)
        screen[5 * 80 + 10 + i] = 0x1E00u | static_cast<unsigned char>(text[i]);
    EXPECT_EQ(ram(0xB8000 + (5 * 80 + 10) * 2), 'H');
    EXPECT_EQ(ram(0xB8000 + (5 * 80 + 10) * 2 + 1), 0x1E);
    EXPECT_EQ(ram(0xB8000 + (5 * 80 + 14) * 2), 'O');
}

TEST_F(FarDataModel, TheTickCountIsFourBytes)
{
    const far_ptr<unsigned long> ticks = MK_FP<unsigned long>(0x0040, 0x006C);
    // The byte after the count is the midnight flag; a read of 8 bytes would take it in.
    MK_FP<unsigned char>(0x0040, 0x0070)[0] = 1;
    EXPECT_LT(static_cast<unsigned long>(*ticks), 0x1800B0ul);
}

TEST_F(FarDataModel, ElementsTakeCsCompoundAssignments)
{
    const far_ptr<unsigned char> p = MK_FP<unsigned char>(0x3000, 0);
    p[0] = 10;
    p[0] += 5;
    EXPECT_EQ(ram(0x30000), 15);
    p[0] |= 0x80;
    p[0] ^= 0x01;
    p[0] &= 0xF0;
    EXPECT_EQ(ram(0x30000), 0x80);
    p[0] <<= 1;  // the element keeps its 8 bits
    EXPECT_EQ(ram(0x30000), 0x00);
    p[1] = 255;
    ++p[1];
    EXPECT_EQ(ram(0x30001), 0);
    EXPECT_EQ(static_cast<unsigned char>(p[1]--), 0);
    EXPECT_EQ(ram(0x30001), 255);
    const far_ptr<int> words = MK_FP<int>(0x3000, 0x10);
    words[0] = 32767;
    words[0] += 1;  // 16-bit wrap, as on DOS
    EXPECT_EQ(static_cast<int>(words[0]), -32768);
    words[1] = 100;
    words[1] *= 3;
    words[1] -= 50;
    words[1] /= 2;
    words[1] %= 100;
    words[1] >>= 1;
    EXPECT_EQ(words[1].get(), 12);
}

TEST_F(FarDataModel, PointersSubtractAndCompareWithinASegment)
{
    const far_ptr<int> p = MK_FP<int>(0x3000, 0x0100);
    const far_ptr<int> q = p + 10;
    EXPECT_EQ(q - p, 10);
    EXPECT_EQ(p - q, -10);
    EXPECT_TRUE(p < q);
    EXPECT_TRUE(q >= p);
    far_ptr<int> r = q;
    --r;
    r--;
    EXPECT_EQ(q - r, 2);
    EXPECT_EQ(&r[2], q);
}

TEST_F(FarDataModel, FarPointersAreFourBytesInFarMemory)
{
    const far_ptr<far_ptr<unsigned char>> table = MK_FP<far_ptr<unsigned char>>(0x3000, 0);
    table[1] = MK_FP<unsigned char>(0xA000, 0x1234);
    EXPECT_EQ((table + 1).offset(), 4);
    EXPECT_EQ(ram_bytes(0x30004, 4), (std::vector<std::uint8_t>{0x34, 0x12, 0x00, 0xA0}));  // offset, segment
    const far_ptr<unsigned char> back = table[1];
    EXPECT_EQ(back.segment(), 0xA000);
    EXPECT_EQ(back.offset(), 0x1234);
    // A far pointer in far memory indexes and is followed as its value (`lines[i][j]`, `**pp`).
    table[2] = MK_FP<unsigned char>(0x4000, 0x0010);
    table[2][3] = 0x5A;
    EXPECT_EQ(ram(0x40013), 0x5A);
    EXPECT_EQ(static_cast<int>(table[2][3]), 0x5A);
    *table[2] = 0x21;
    EXPECT_EQ(static_cast<int>(**(table + 2)), 0x21);
}

}  // namespace

// A struct of a translated program in far memory, with the functions orbilo-cc writes after it:
// a long at an odd offset (the DOS compilers packed bytes), a near pointer of 16 bits, a link.
namespace dos_program_like {
struct entry {
    std::int16_t id;
    char tag;
    std::int32_t score;
    const char* label;
    far_ptr<entry> next;
};
constexpr std::uint32_t orbilo_dos_size(const entry*) { return 13; }
inline void orbilo_dos_load(far_ptr<void> at, entry& v)
{
    pc::far_record_load<std::int16_t>(at, 0, v.id);
    pc::far_record_load<char>(at, 2, v.tag);
    pc::far_record_load<long>(at, 3, v.score);
    pc::far_record_load<const char*>(at, 7, v.label);
    pc::far_record_load<far_ptr<entry>>(at, 9, v.next);
}
inline void orbilo_dos_store(far_ptr<void> at, const entry& v)
{
    pc::far_record_store<std::int16_t>(at, 0, v.id);
    pc::far_record_store<char>(at, 2, v.tag);
    pc::far_record_store<long>(at, 3, v.score);
    pc::far_record_store<const char*>(at, 7, v.label);
    pc::far_record_store<far_ptr<entry>>(at, 9, v.next);
}
}  // namespace dos_program_like

namespace {

TEST_F(FarDataModel, StructsKeepTheDosLayoutInFarMemory)
{
    using dos_program_like::entry;
    const far_ptr<entry> table = MK_FP<entry>(0x3000, 0x0100);
    static const char label[] = "first";
    table[1] = entry{0x1234, 'A', 0x00ABCDEF, label, table};
    // The second element starts 13 bytes on; each member lies at its DOS offset, little-endian.
    EXPECT_EQ(ram(0x3010D), 0x34);
    EXPECT_EQ(ram(0x3010E), 0x12);
    EXPECT_EQ(ram(0x3010F), 'A');
    EXPECT_EQ(ram(0x30110), 0xEF);
    EXPECT_EQ(ram(0x30113), 0x00);
    EXPECT_EQ(ram(0x30116), 0x00);  // the link: offset 0100h, then segment 3000h
    EXPECT_EQ(ram(0x30117), 0x01);
    EXPECT_EQ(ram(0x30119), 0x30);
    // Read back whole, and member by member (a near pointer reads as the same address).
    table[2] = table[1];
    const entry copy = table[2];
    EXPECT_EQ(copy.score, 0x00ABCDEF);
    EXPECT_EQ(copy.label, label);
    EXPECT_EQ(copy.next, table);
    EXPECT_EQ(pc::far_arrow<long>(table + 2, 3), 0x00ABCDEF);
    pc::far_dot<char[2]>(table[2], 7)[0] = 0;  // a near pointer's own bits: 0 reads as null
    pc::far_dot<char[2]>(table[2], 7)[1] = 0;
    EXPECT_EQ(static_cast<entry>(table[2]).label, nullptr);
    // A far link kept in far memory tests and compares as a pointer.
    EXPECT_TRUE(static_cast<bool>(pc::far_arrow<far_ptr<entry>>(table + 1, 9)));
    EXPECT_TRUE(pc::far_arrow<far_ptr<entry>>(table + 1, 9) != nullptr);
    EXPECT_EQ(pc::far_arrow<std::int16_t>(pc::far_arrow<far_ptr<entry>>(table + 2, 9), 0), 0);
}

TEST_F(FarDataModel, HugePointersCarryIntoTheSegment)
{
    pc::huge_ptr<unsigned char> p(0x3000, 0xFFF0);
    EXPECT_EQ(p.segment(), 0x3FFF);  // normalised: offset below 16
    EXPECT_EQ(p.offset(), 0x0000);
    p += 0x20;  // across the 64 KB boundary that a far pointer would wrap at
    EXPECT_EQ(p.linear(), 0x40010u);
    *p = 0x77;
    EXPECT_EQ(ram(0x40010), 0x77);
    const pc::huge_ptr<long> words(0x2000, 0);
    EXPECT_EQ((words + 0x8000) - words, 0x8000);
    EXPECT_EQ((words + 0x8000).linear(), 0x40000u);
    EXPECT_TRUE(words < words + 1);
}

TEST_F(FarDataModel, IntegerBitsMakeAFarPointer)
{
    const auto p = far_ptr<char>::from_bits(0xB8000000u);
    EXPECT_EQ(p.segment(), 0xB800);
    EXPECT_EQ(p.offset(), 0);
    EXPECT_EQ(MK_FP<char>(0xA000, 0x0010).bits(), 0xA0000010u);
}

}  // namespace
