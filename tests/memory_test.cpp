// The emulated address space: far pointers, the address map, block moves and the far heap.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "machine/address_map.h"
#include "machine_fixture.h"
#include "orbilo/dos.h"

namespace {

using Memory = MachineTest;

// A far pointer's step changes its 16-bit offset and carries nothing into the segment. From
// 3000:FFFE, adding 3 gives 10001h, cut to 0001h, and subtracting FFFFh gives -1, which is FFFFh.
TEST_F(Memory, FarPointerArithmeticWrapsTheOffsetOnly)
{
    const far_ptr<unsigned char> p = MK_FP<unsigned char>(0x3000, 0xFFFE);
    EXPECT_EQ((p + 3).segment(), 0x3000);
    EXPECT_EQ((p + 3).offset(), 0x0001);
    EXPECT_EQ((p - 0xFFFF).offset(), 0xFFFF);
    EXPECT_EQ((MK_FP<std::uint16_t>(0x3000, 0xFFFE) + 1).offset(), 0x0000);  // words step by two
    // Indexing follows the same wrap as addition, so the store goes to 3000:0001, linear 30001h. A
    // carry into the linear address would have hit 40001h.
    p[3] = 0x5A;
    EXPECT_EQ(ram(0x30001), 0x5A);  // not 0x40001: the segment never changes
    EXPECT_EQ(ram(0x40001), 0x00);
}

TEST_F(Memory, WideAccessesAreLittleEndianAndWrapBytewise)
{
    // At offset FFFFh a word has its low byte on the last byte of the segment, so the two halves
    // lie 64 KB apart in linear memory. The read back must wrap in the same way to join them
    // again.
    far_ptr<std::uint16_t> word = MK_FP<std::uint16_t>(0x3000, 0xFFFF);
    *word = 0xBEEF;
    EXPECT_EQ(ram(0x3FFFF), 0xEF);
    EXPECT_EQ(ram(0x30000), 0xBE);  // the high byte wrapped to offset 0 of the same segment
    EXPECT_EQ(static_cast<std::uint16_t>(*word), 0xBEEF);
}

TEST_F(Memory, TheAddressMapRoutesEveryRange)
{
    struct Case {
        const char* what;
        std::uint32_t linear;
        bool keeps_writes;
        // What a read gives before the first write, and again after a write that the range drops.
        std::uint8_t unwritten;
    };
    const Case cases[] = {
        {"interrupt vectors, in the BIOS data page", 0x00084, true, 0x00},
        {"conventional memory", 0x12345, true, 0x00},
        {"top of conventional memory", 0x9FFFF, true, 0x00},
        {"unmapped between the windows", 0xB0010, false, 0xFF},
        {"unmapped adapter ROM space", 0xC8000, false, 0xFF},
        {"BIOS ROM", 0xF0010, false, 0xFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ram(c.linear), c.unwritten);
        // Reading before and after the same write tells a range that stores from one that ignores:
        // the value 77h differs from both possible unwritten values, 00h and FFh.
        machine.memory().write8(c.linear, 0x77);
        EXPECT_EQ(ram(c.linear), c.keeps_writes ? 0x77 : c.unwritten);
    }
    // Addresses past 1 MiB wrap to the bottom, as with the A20 line off.
    *MK_FP<unsigned char>(0xFFFF, 0x0015) = 0x66;
    // FFFF:0015 is FFFF0h + 15h = 100005h, and dropping the bit above 1 MiB leaves 00005h.
    EXPECT_EQ(ram(0x00005), 0x66);
}

TEST(AddressMap, RefusesAMapThatDoesNotCoverTheSpaceOnce)
{
    using pc::AddressRange;
    using pc::Route;
    // Apart from the machine's own map, each row breaks one rule. The gap row leaves out 01000h to
    // 01FFFh, and the half-page row ends a range at 007FFh, in the middle of a 4 KB page.
    const struct {
        const char* what;
        std::vector<AddressRange> map;
        const char* fault;  // empty: sound
    } cases[] = {
        {"the machine's own", {pc::AddressMap.begin(), pc::AddressMap.end()}, ""},
        {"page 0 given twice", {{0x00000, 0x00FFF, Route::bios_data_page, ""}, {0x00000, 0xFFFFF, Route::ram, ""}}, "overlaps"},
        {"a gap", {{0x00000, 0x00FFF, Route::ram, ""}, {0x02000, 0xFFFFF, Route::ram, ""}}, "gap"},
        {"half a page", {{0x00000, 0x007FF, Route::ram, ""}, {0x00800, 0xFFFFF, Route::ram, ""}}, "whole pages"},
        {"short of the top", {{0x00000, 0xEFFFF, Route::ram, ""}}, "top"},
        {"beyond 1 MiB", {{0x00000, 0x10FFFF, Route::ram, ""}}, "beyond"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string_view fault = pc::address_map_fault(c.map);
        // A sound map needs its own branch, because searching for an empty string succeeds in any
        // text and would let a reported fault pass.
        if (*c.fault == '\0')
            EXPECT_TRUE(fault.empty()) << fault;
        else
            EXPECT_NE(fault.find(c.fault), std::string_view::npos) << fault;
    }
}

// A translated program's near pointer into an object kept in emulated memory: the host bytes of
// plain RAM only, one store throughout.
TEST_F(Memory, PlainBytesAreRamsOwnStoreOnly)
{
    struct Case {
        const char* what;
        std::uint32_t linear;
        std::uint32_t count;
        bool plain;
    };
    const Case cases[] = {
        {"a whole 64 KB segment of conventional memory", 0x10000, 0x10000, true},
        {"a run across a page edge", 0x10FFE, 4, true},
        {"unmapped between the windows", 0xB0010, 16, false},
        {"conventional memory running into the display window", 0x9FFF0, 0x20, false},
        {"the BIOS ROM", 0xF0000, 16, false},
        {"past the end of the address space", 0xFFFF0, 0x20, false},
        {"no bytes", 0x10000, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(machine.memory().plain_bytes(c.linear, c.count) != nullptr, c.plain);
    }
    std::uint8_t* bytes = machine.memory().plain_bytes(0x12340, 2);
    ASSERT_NE(bytes, nullptr);
    bytes[1] = 0x5A;
    EXPECT_EQ(ram(0x12341), 0x5A);
    machine.memory().write8(0x12340, 0xA5);
    EXPECT_EQ(bytes[0], 0xA5);
}

TEST_F(Memory, ChainedDisplayMemoryFollowsChainFour)
{
    // Mode 13h: CPU address A reaches plane A AND 3 at offset A AND NOT 3.
    set_mode(0x13);
    far_ptr<unsigned char> screen = MK_FP<unsigned char>(0xA000, 0);
    // The addresses take in all four planes, the step to the next group of four and the last byte
    // of the window. Address 1001 belongs to plane 1 at offset 1000, and 65535 to plane 3 at
    // offset 65532. The stored values all differ, so a byte in the wrong place shows.
    for (std::uint16_t a : {0, 1, 2, 3, 4, 7, 1001, 65535}) {
        screen[a] = static_cast<unsigned char>(a * 7 + 1);
        SCOPED_TRACE(a);
        EXPECT_EQ(machine.vga().plane_byte(a & 3, a & 0xFFFC), static_cast<unsigned char>(a * 7 + 1));
    }
    EXPECT_EQ(machine.vga().plane_byte(0, 1), 0);  // offsets between chained bytes stay untouched
    EXPECT_EQ(machine.vga().plane_byte(1, 1), 0);
}

TEST_F(Memory, BlockMovesWrapWithinTheirSegment)
{
    // Four bytes from FFFEh fill FFFEh, FFFFh, 0000h and 0001h of segment 3000h. The check at
    // 40000h proves that the fill did not run on into the next 64 KB.
    _fmemset(MK_FP<void>(0x3000, 0xFFFE), 0xAB, 4);
    EXPECT_EQ(ram(0x3FFFE), 0xAB);
    EXPECT_EQ(ram(0x3FFFF), 0xAB);
    EXPECT_EQ(ram(0x30000), 0xAB);
    EXPECT_EQ(ram(0x30001), 0xAB);
    EXPECT_EQ(ram(0x40000), 0x00);

    for (int i = 0; i < 8; ++i)
        *MK_FP<unsigned char>(0x5000, static_cast<std::uint16_t>(i)) = static_cast<unsigned char>(i + 1);
    // Four bytes fit before the segment ends, so source byte 5 is the first to land at 3000:0000.
    _fmemcpy(MK_FP<void>(0x3000, 0xFFFC), MK_FP<void>(0x5000, 0), 8);
    EXPECT_EQ(ram(0x3FFFC), 1);
    EXPECT_EQ(ram(0x3FFFF), 4);
    EXPECT_EQ(ram(0x30000), 5);
    EXPECT_EQ(ram(0x30003), 8);

    // A copy runs upward: an overlap ahead of the source repeats what was copied.
    _fmemcpy(MK_FP<void>(0x5000, 1), MK_FP<void>(0x5000, 0), 4);
    // Offset 1 receives the 1 from offset 0, then serves as the source for offset 2, and so on up
    // to offset 4. A copy that buffered its source would leave 1, 1, 2, 3, 4 instead.
    for (std::uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(ram(0x50000 + i), 1) << i;

    // The count is in words: three words fill six bytes, low byte first, and leave the seventh
    // alone.
    rep_stosw(MK_FP<void>(0x6000, 0), 0x1234, 3);
    EXPECT_EQ(ram(0x60000), 0x34);
    EXPECT_EQ(ram(0x60001), 0x12);
    EXPECT_EQ(ram(0x60005), 0x12);
    EXPECT_EQ(ram(0x60006), 0x00);
}

// Block copies of every length class and at page edges, including edges where plain memory
// meets memory that drops writes, reads FFh, or is a device: each byte ends as a byte-by-byte
// copy would leave it.
TEST_F(Memory, BlockCopiesMatchAByteLoopAtAnyLengthAndPageEdge)
{
    struct Case {
        const char* what;
        std::uint32_t destination;
        std::uint32_t source;
    };
    // The distances to the page edges differ so that the lengths cross them at different points.
    // In the row where both cross, the source reaches its edge after 64 bytes and the destination
    // after 256, so a 65-byte copy splits on the source side alone and a 512-byte copy on both.
    const Case cases[] = {
        {"inside pages", 0x21010, 0x34020},
        {"destination crosses a page", 0x21FF0, 0x34020},
        {"source crosses a page", 0x21010, 0x34FF8},
        {"both cross", 0x21F00, 0x34FC0},
        {"into the BIOS ROM", 0xEFF00, 0x34020},
        {"from the unmapped space", 0x21010, 0xB7F80},
        {"from memory into the VGA window", 0x9FF00, 0x34020},
    };
    const std::uint32_t lengths[] = {1, 3, 4, 7, 8, 15, 16, 17, 63, 64, 65, 200, 512, 513, 5000};
    for (const Case& c : cases) {
        for (std::uint32_t length : lengths) {
            SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(length) + " bytes");
            // The destination gets 16 guard bytes on either side of the copy, to catch one that
            // starts early or runs long. Adding the length to the source pattern changes it from
            // one round to the next, so bytes left by an earlier copy do not pass for new ones.
            for (std::uint32_t i = 0; i < length + 32; ++i) {
                machine.memory().write8(c.source + i, static_cast<std::uint8_t>(i * 13 + length));
                machine.memory().write8(c.destination - 16 + i, 0x5A);
            }
            std::vector<std::uint8_t> expected(length + 32);
            // The starting picture is read back rather than assumed to be 5Ah, since some of these
            // addresses ignore the fill.
            for (std::uint32_t i = 0; i < length + 32; ++i)
                expected[i] = ram(c.destination - 16 + i);
            for (std::uint32_t i = 0; i < length; ++i) {
                const std::uint32_t at = c.destination + i;
                const std::uint8_t before = ram(at);
                // The complement differs from the old value in every bit, so a changed read proves
                // that the address stores writes. The old value is then put back, so that the real
                // copy starts from the state recorded above.
                machine.memory().write8(at, static_cast<std::uint8_t>(~before));
                const bool keeps_writes = ram(at) != before;
                machine.memory().write8(at, before);
                if (keeps_writes)
                    expected[16 + i] = ram(c.source + i);
            }
            // The linear address is split so that the offset is at most 15. Even 5000 bytes then
            // stay inside the segment, and offset wrap plays no part in this test.
            _fmemcpy(MK_FP<void>(static_cast<std::uint16_t>(c.destination >> 4), c.destination & 0xF),
                     MK_FP<void>(static_cast<std::uint16_t>(c.source >> 4), c.source & 0xF), length);
            // Mismatches are counted so that a broken copy gives one failure per round, not
            // thousands.
            std::uint32_t wrong = 0;
            for (std::uint32_t i = 0; i < length + 32; ++i)
                wrong += ram(c.destination - 16 + i) != expected[i];
            EXPECT_EQ(wrong, 0u);
        }
    }
}

TEST_F(Memory, FarHeapRunsOutLikeA640KMachine)
{
    const std::uint32_t free_at_start = machine.heap().bytes_free();
    EXPECT_EQ(free_at_start, (0xA000u - 0x2000u) * 16);
    std::vector<far_ptr<void>> blocks;
    for (;;) {
        far_ptr<void> block = farmalloc(64000);
        if (!block)
            break;
        EXPECT_EQ(block.offset(), 0);
        blocks.push_back(block);
    }
    EXPECT_EQ(blocks.size(), free_at_start / 64000);
    EXPECT_FALSE(farmalloc(0));
    EXPECT_FALSE(farmalloc(0x10001));  // no block is larger than one segment

    // A freed block is served again; a bad or repeated free changes nothing and says so, once a
    // kind with the first address of that kind and a count; freeing null does nothing, as in C.
    farfree(blocks[2]);
    farfree(blocks[2]);
    farfree(blocks[2]);
    for (std::uint16_t offset = 0x10; offset <= 0x50; offset += 0x10)
        farfree(MK_FP<void>(blocks[3].segment(), offset));
    farfree(MK_FP<void>(0x0100, 0));
    farfree(nullptr);
    EXPECT_EQ(machine.heap().bad_releases(), 8u);
    char expected[3][160];
    std::snprintf(expected[0], sizeof expected[0],
                  "farfree: a block that is not in use (freed twice, or never handed out), the first %04X:0000; "
                  "nothing was freed",
                  blocks[2].segment());
    std::snprintf(expected[1], sizeof expected[1],
                  "farfree: a pointer into a block in use that is not the pointer farmalloc gave, the first "
                  "%04X:0010; nothing was freed",
                  blocks[3].segment());
    std::snprintf(expected[2], sizeof expected[2],
                  "farfree: a pointer outside the far heap, the first 0100:0000; nothing was freed");
    const std::vector<pc::MachineLog::Notice> said = {{expected[0], 2}, {expected[1], 5}, {expected[2], 1}};
    EXPECT_EQ(machine.log().notices(), said);
    EXPECT_EQ(machine.heap().blocks_in_use(), blocks.size() - 1);
    EXPECT_EQ(farmalloc(64000), blocks[2]);
    EXPECT_FALSE(farmalloc(64000));
}

TEST_F(Memory, TheRomHoldsTheFontTable)
{
    // A glyph takes eight bytes, one per row, and is found at its character code times 8: 'A' is
    // code 65, so its rows start at byte 520.
    const far_ptr<unsigned char> font = MK_FP<unsigned char>(0xF000, 0xFA6E);
    int ink = 0;
    for (int row = 0; row < 8; ++row)
        ink += font['A' * 8 + row] != 0;
    EXPECT_GT(ink, 4);
    for (int row = 0; row < 8; ++row)
        EXPECT_EQ(font[' ' * 8 + row], 0);
}

}  // namespace

namespace {

TEST_F(Memory, TransparentCopiesKeepTheDestinationUnderZeros)
{
    struct Case {
        const char* what;
        std::uint16_t from_segment, from_offset, to_segment, to_offset;
    };
    // Source and destination meet their edges at different bytes. From 0FFAh to 1FFCh the
    // destination crosses after 4 bytes and the source after 6, so the twelve bytes fall into runs
    // of 4, 2 and 6. The segment row splits the same way, with offsets that wrap to 0.
    const Case cases[] = {
        {"within one page", 0x5000, 0x0100, 0x6000, 0x0200},
        {"across a page edge", 0x5000, 0x0FFA, 0x6000, 0x1FFC},
        {"across the end of the segment", 0x5000, 0xFFFA, 0x6000, 0xFFFC},
        {"into ROM, where nothing sticks", 0x5000, 0x0100, 0xF000, 0x0100},
    };
    const std::uint8_t source[12] = {1, 0, 2, 3, 0, 0, 4, 5, 6, 0, 7, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const far_ptr<unsigned char> from = MK_FP<unsigned char>(c.from_segment, c.from_offset);
        const far_ptr<unsigned char> to = MK_FP<unsigned char>(c.to_segment, c.to_offset);
        for (int i = 0; i < 12; ++i) {
            from[i] = source[i];
            to[i] = 0xEE;
        }
        const bool rom = c.to_segment == 0xF000;
        std::uint8_t before[12];
        // ROM did not take the EEh fill, so the expected background is whatever reads back here.
        for (int i = 0; i < 12; ++i)
            before[i] = to[i];
        _fmemcpy_skip0(to, from, 12);
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(static_cast<std::uint8_t>(to[i]), rom || source[i] == 0 ? before[i] : source[i]) << i;
    }
}

}  // namespace
