// Palette indexes to colours: the processor-specific loop and the portable one against the plain
// definition, out[i] = table[in[i]].

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "vga/palette_lookup.h"

namespace {

using LookUp = void (*)(const std::uint8_t*, std::size_t, const std::uint32_t*, std::uint32_t*);

// One implementation under test, with the name that failure messages print so a mismatch can be
// traced to the loop that produced it.
struct Loop {
    const char* name;
    LookUp look_up;
};

// Both tests walk this table, so another implementation with the same signature gets all their
// checks from one more entry here.
constexpr Loop Loops[] = {{"look_up_rgb32", pc::look_up_rgb32}, {"look_up_rgb32_portable", pc::look_up_rgb32_portable}};
// Fills the output before each call; an entry that still holds it counts as not written.
constexpr std::uint32_t Guard = 0xDEADBEEF;

// Every entry different in every byte, the top byte included, so a wrong lane or index shows.
std::vector<std::uint32_t> distinct_table()
{
    std::vector<std::uint32_t> table(256);
    for (std::uint32_t i = 0; i < 256; ++i)
        table[i] = (i * 0x9E3779B1u) ^ (i << 24) ^ 0x00A5C30Fu;
    return table;
}

TEST(PaletteLookupTest, EveryIndexInEveryPositionOfAFourAndSixteenPixelStep)
{
    const std::vector<std::uint32_t> table = distinct_table();
    // 256 indexes in order, then shifted by 1..15 so each index passes every lane of the wide loop.
    std::vector<std::uint8_t> in;
    // Stepping by 7, which shares no factor with 256, makes each block of 256 a permutation of all
    // indexes. Sixteen steps add 112, a multiple of 16, so at shift 0 lane 0 sees 0, 112, 224, 80
    // and so on: every multiple of 16. The shifts 0 to 15 fill the gaps between them, and the same
    // holds for the other lanes.
    for (unsigned shift = 0; shift < 16; ++shift)
        for (unsigned i = 0; i < 256; ++i)
            in.push_back(static_cast<std::uint8_t>(i * 7 + shift));
    for (const Loop& loop : Loops) {
        std::vector<std::uint32_t> out(in.size(), Guard);
        loop.look_up(in.data(), in.size(), table.data(), out.data());
        for (std::size_t i = 0; i < in.size(); ++i)
            ASSERT_EQ(out[i], table[in[i]]) << loop.name << " at " << i;
    }
}

TEST(PaletteLookupTest, OddLengthsAndUnalignedStartsWriteExactlyTheirRange)
{
    const std::vector<std::uint32_t> table = distinct_table();
    std::vector<std::uint8_t> in(1100);
    // The largest read is start 7 plus count 1001, so 1008 of the 1100 bytes are enough.
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<std::uint8_t>((i * 151 + 89) >> 1);
    // Zero must write nothing. The other lengths include both neighbours of 8, 16 and 320, where a
    // stepped loop hands over to its remainder.
    const std::size_t lengths[] = {0, 1, 2, 3, 5, 7, 8, 9, 15, 16, 17, 31, 33, 63, 319, 320, 321, 1001};
    for (const Loop& loop : Loops) {
        for (const std::size_t count : lengths) {
            for (std::size_t in_start = 0; in_start < 8; ++in_start) {
                // Entries are 4 bytes wide, so four successive starts cover every entry offset
                // within 16 bytes.
                for (std::size_t out_start = 0; out_start < 4; ++out_start) {
                    // Eight spare entries catch writes past the end. With start 3 and count 17
                    // there are 28 entries: 0 to 2 and 20 to 27 must keep the guard.
                    std::vector<std::uint32_t> out(out_start + count + 8, Guard);
                    loop.look_up(in.data() + in_start, count, table.data(), out.data() + out_start);
                    for (std::size_t i = 0; i < out_start; ++i)
                        ASSERT_EQ(out[i], Guard) << loop.name << ": wrote before the start";
                    for (std::size_t i = 0; i < count; ++i)
                        ASSERT_EQ(out[out_start + i], table[in[in_start + i]])
                            << loop.name << ": count " << count << ", input start " << in_start << ", pixel " << i;
                    for (std::size_t i = out_start + count; i < out.size(); ++i)
                        ASSERT_EQ(out[i], Guard) << loop.name << ": wrote past count " << count;
                }
            }
        }
    }
}

}  // namespace
