// Text in the ROM font: cells drawn straight into the 64 KB display window, checked byte for
// byte against a model built from the ROM's glyph table and the 16-bit offset arithmetic.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "bios/bios_font.h"
#include "orbilo/libs.h"
#include "machine_fixture.h"

namespace {

constexpr std::uint8_t Background = 0x55;

struct TextTest : MachineTest {
    void SetUp() override
    {
        SGM(0x13);
        Fill_Screen(Background);
    }

    // Lays a glyph into a model of the window as the cell is defined: row r, column b of the cell
    // at offset yc x 320 + xc + r x 320 + b, taken modulo 64 KB.
    static void model_cell(std::vector<std::uint8_t>& model, int xc, int yc, const std::uint8_t* glyph,
                           std::uint8_t color, bool transparent)
    {
        for (int r = 0; r < 8; ++r)
            for (int b = 0; b < 8; ++b) {
                const std::uint16_t offset = static_cast<std::uint16_t>(yc * 320 + xc + r * 320 + b);
                if (glyph[r] & (0x80 >> b))
                    model[offset] = color;
                else if (!transparent)
                    model[offset] = 0;
            }
    }

    // The window matches the model; on a mismatch, says where and how many bytes differ.
    ::testing::AssertionResult window_is(const std::vector<std::uint8_t>& model) const
    {
        const std::vector<std::uint8_t> bytes = window_bytes();
        int differ = 0, first = -1;
        for (int i = 0; i < 0x10000; ++i)
            if (bytes[i] != model[i] && differ++ == 0)
                first = i;
        if (differ == 0)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << differ << " bytes differ, the first at offset " << first << " (row "
                                             << first / 320 << ", column " << first % 320 << "): "
                                             << int(bytes[first]) << " where " << int(model[first]) << " was due";
    }

    static const std::uint8_t* glyph_of(char c)
    {
        return &pc::bios_font_8x8[static_cast<unsigned char>(c) * pc::GlyphBytes];
    }
};

TEST_F(TextTest, PrintCharWritesInkAndOnlyOpaqueCellsWritePaper)
{
    struct Case {
        const char* what;
        int xc, yc;
        char c;
        std::int16_t color;
        std::int16_t transparent;
        std::uint8_t ink;  // the byte ink pixels get
    };
    const Case cases[] = {
        {"opaque letter", 40, 30, 'A', 14, 0, 14},
        {"transparent letter keeps the paper", 40, 30, 'g', 14, 1, 14},
        {"any nonzero flag is transparent", 40, 30, 'g', 14, -7, 14},
        {"opaque paper is 0 whatever the colour", 200, 100, 'W', 200, 0, 200},
        {"opaque in colour 0 clears the cell", 200, 100, '#', 0, 0, 0},
        {"only the colour's low byte is stored", 0, 0, 'Q', 0x1FF, 0, 0xFF},
        {"an opaque space clears its cell", 8, 8, ' ', 9, 0, 9},
        {"a transparent space changes nothing", 8, 8, ' ', 9, 1, 9},
        {"a cell at x above 312 runs on into the next rows", 316, 10, 'M', 7, 0, 7},
        {"a cell below the screen wraps within the window", 300, 204, 'H', 7, 0, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fill_Screen(Background);
        std::vector<std::uint8_t> model = window_bytes();
        Print_Char(static_cast<std::int16_t>(c.xc), static_cast<std::int16_t>(c.yc), c.c, c.color, c.transparent);
        model_cell(model, c.xc, c.yc, glyph_of(c.c), c.ink, c.transparent != 0);
        EXPECT_TRUE(window_is(model));
    }
}

TEST_F(TextTest, CellPastTheRightEdgeLandsAtTheStartOfTheNextRow)
{
    // 'M' has ink in its leftmost and its sixth column on its first row: the first at column 316
    // of row 10, the second at column 1 of row 11.
    ASSERT_EQ(glyph_of('M')[0] & 0x84, 0x84);
    Print_Char(316, 10, 'M', 7, 1);
    EXPECT_EQ(window(10 * 320 + 316), 7);
    EXPECT_EQ(window(11 * 320 + 1), 7);
    EXPECT_EQ(window(10 * 320 + 1), Background);
}

TEST_F(TextTest, CodesFrom128ShowTheNoGlyphBoxReadFromTheRom)
{
    // The signed code puts those glyphs in the 1 KB of ROM below the table, never outside it.
    const std::uint32_t table = pc::BiosRomSegment * 16u + pc::BiosFontOffset;
    for (std::uint32_t i = 0; i < 128 * pc::GlyphBytes; ++i)
        ASSERT_EQ(ram(table - 128 * pc::GlyphBytes + i), pc::bios_font_no_glyph[i % pc::GlyphBytes]) << i;

    for (int code = 128; code < 256; ++code) {
        SCOPED_TRACE("code " + std::to_string(code));
        Fill_Screen(Background);
        std::vector<std::uint8_t> model = window_bytes();
        Print_Char(100, 50, static_cast<char>(code), 12, 0);
        model_cell(model, 100, 50, pc::bios_font_no_glyph.data(), 12, false);
        ASSERT_TRUE(window_is(model));
    }
}

TEST_F(TextTest, PrintStringDrawsCellsSideBySide)
{
    std::vector<std::uint8_t> model = window_bytes();
    Print_String(100, 40, 3, "AB\n", 0);
    model_cell(model, 100, 40, glyph_of('A'), 3, false);
    model_cell(model, 108, 40, glyph_of('B'), 3, false);
    model_cell(model, 116, 40, glyph_of('\n'), 3, false);  // a line feed is just its glyph
    EXPECT_TRUE(window_is(model));

    Print_String(0, 0, 5, "x y", 1);
    model_cell(model, 0, 0, glyph_of('x'), 5, true);
    model_cell(model, 16, 0, glyph_of('y'), 5, true);
    EXPECT_TRUE(window_is(model));
}

TEST_F(TextTest, PrintStringOfTheEmptyStringDrawsNothing)
{
    const std::vector<std::uint8_t> before = window_bytes();
    Print_String(10, 10, 4, "", 0);
    EXPECT_TRUE(window_is(before));
}

}  // namespace
