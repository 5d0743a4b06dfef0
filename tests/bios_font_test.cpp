#include "bios/bios_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace {

// The range runs from the space to '~', both ends included; loops over it need <=.
constexpr unsigned FirstPrintable = 32;
constexpr unsigned LastPrintable = 126;
constexpr std::string_view Descenders = "gjpqy";

// Glyphs lie one after another in the table, a byte for each row from the top, so the code times
// the glyph size finds the first row.
std::uint8_t glyph_row(unsigned code, unsigned row)
{
    return pc::bios_font_8x8[code * pc::GlyphBytes + row];
}

// The top bit is the leftmost pixel: column 0 tests 80h and column 7 tests 01h.
bool ink(unsigned code, unsigned row, unsigned col)
{
    return (glyph_row(code, row) & (0x80u >> col)) != 0;
}

bool column_has_ink(unsigned code, unsigned col)
{
    for (unsigned row = 0; row < pc::GlyphBytes; ++row)
        if (ink(code, row, col))
            return true;
    return false;
}

bool is_letter_or_digit(unsigned code)
{
    return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
}

// '#' ink, '.' paper, cells side by side 8 pixels apart: how the text looks on screen.
std::string render(std::string_view text)
{
    std::string art;
    for (unsigned row = 0; row < pc::GlyphBytes; ++row) {
        // Each screen row crosses all the characters before the newline, so the text loop sits
        // inside the row loop. The unsigned type keeps codes above 127 from turning into negative
        // indexes.
        for (unsigned char c : text)
            for (unsigned col = 0; col < 8; ++col)
                art += ink(c, row, col) ? '#' : '.';
        art += '\n';
    }
    return art;
}

TEST(BiosFont, SpaceIsBlankAndEveryOtherPrintableGlyphHasInk)
{
    for (unsigned row = 0; row < pc::GlyphBytes; ++row)
        EXPECT_EQ(glyph_row(' ', row), 0u) << "row " << row;
    for (unsigned code = FirstPrintable + 1; code <= LastPrintable; ++code) {
        unsigned rows_with_ink = 0;
        for (unsigned row = 0; row < pc::GlyphBytes; ++row)
            rows_with_ink += glyph_row(code, row) != 0;
        EXPECT_GT(rows_with_ink, 0u) << "'" << static_cast<char>(code) << "' is blank";
    }
}

// Starting the inner loop at a + 1 compares each pair once and never a glyph with itself. The box
// must differ too, or a missing glyph could pass for a real character.
TEST(BiosFont, PrintableGlyphsAndTheNoGlyphBoxAreAllDistinct)
{
    auto same_as_box = [](unsigned code) {
        for (unsigned row = 0; row < pc::GlyphBytes; ++row)
            if (glyph_row(code, row) != pc::bios_font_no_glyph[row])
                return false;
        return true;
    };
    for (unsigned a = FirstPrintable; a <= LastPrintable; ++a) {
        EXPECT_FALSE(same_as_box(a)) << "'" << static_cast<char>(a) << "' looks like the no-glyph box";
        for (unsigned b = a + 1; b <= LastPrintable; ++b) {
            bool same = true;
            for (unsigned row = 0; row < pc::GlyphBytes; ++row)
                same = same && glyph_row(a, row) == glyph_row(b, row);
            EXPECT_FALSE(same) << "'" << static_cast<char>(a) << "' and '" << static_cast<char>(b)
                               << "' are the same glyph";
        }
    }
}

// Row 7 is below the baseline: only tails may reach it, or runs of text would read as underlined.
TEST(BiosFont, OnlyTailsAndUnderscoreReachTheBottomRow)
{
    // Besides the letters with tails, the underscore, comma and semicolon may use row 7. The test
    // works both ways: these must have ink there, and the other printable glyphs must not.
    constexpr std::string_view below_baseline = "gjpqy_,;";
    for (unsigned code = FirstPrintable; code <= LastPrintable; ++code) {
        const bool expected = below_baseline.find(static_cast<char>(code)) != std::string_view::npos;
        EXPECT_EQ(glyph_row(code, 7) != 0, expected) << "'" << static_cast<char>(code) << "'";
    }
}

// Rows 0 and 1 hold capitals, ascenders and dots, row 6 is the baseline and row 7 is for tails.
// Column 7 stays empty because cells are drawn side by side, and without it neighbouring letters
// would touch.
TEST(BiosFont, LettersAndDigitsSitOnTheSharedRowsAndLeaveTheGapColumn)
{
    constexpr std::string_view ascenders = "bdfhklt";
    for (unsigned code = FirstPrintable; code <= LastPrintable; ++code) {
        if (!is_letter_or_digit(code))
            continue;
        const char c = static_cast<char>(code);
        const bool lower = c >= 'a' && c <= 'z';
        const bool descender = Descenders.find(c) != std::string_view::npos;
        // Either row will do for a lower-case letter: in the drawing at the end, the dot of 'i' is
        // in row 0 but 't' starts in row 1. Capitals and digits must reach row 0 itself.
        const bool top_row = glyph_row(code, 0) != 0 || glyph_row(code, 1) != 0;

        EXPECT_FALSE(column_has_ink(code, 7)) << "'" << c << "' fills the gap column\n" << render({&c, 1});
        if (!lower)
            EXPECT_NE(glyph_row(code, 0), 0u) << "'" << c << "' is below cap height\n" << render({&c, 1});
        else if (ascenders.find(c) != std::string_view::npos || c == 'i' || c == 'j')
            EXPECT_TRUE(top_row) << "'" << c << "' lacks its ascender or dot\n" << render({&c, 1});
        else
            EXPECT_FALSE(top_row) << "'" << c << "' is above x-height\n" << render({&c, 1});
        // Row 6 needs ink in both branches: under a descender it joins the body to the tail in row
        // 7, elsewhere it is the foot of the letter.
        if (descender) {
            EXPECT_NE(glyph_row(code, 6), 0u) << "'" << c << "' has a broken tail\n" << render({&c, 1});
            EXPECT_NE(glyph_row(code, 7), 0u) << "'" << c << "' has no tail\n" << render({&c, 1});
        } else {
            EXPECT_NE(glyph_row(code, 6), 0u) << "'" << c << "' floats above the baseline\n"
                                              << render({&c, 1});
        }
    }
}

TEST(BiosFont, NoGlyphBoxIsAClosedHollowRectangle)
{
    // The bounds start inside out, so the first inked pixel sets all four. A blank box leaves top
    // at 8.
    unsigned top = 8, bottom = 0, left = 8, right = 0;
    for (unsigned row = 0; row < pc::GlyphBytes; ++row)
        for (unsigned col = 0; col < 8; ++col)
            if (pc::bios_font_no_glyph[row] & (0x80u >> col)) {
                top = std::min(top, row), bottom = std::max(bottom, row);
                left = std::min(left, col), right = std::max(right, col);
            }
    // This must come before the subtractions: with no ink, bottom - top would be 0 - 8 in unsigned
    // arithmetic, a huge number that passes the next check.
    ASSERT_LT(top, 8u) << "the box is blank";
    ASSERT_GE(bottom - top, 2u) << "no room inside the box";
    ASSERT_GE(right - left, 2u) << "no room inside the box";
    for (unsigned row = 0; row < pc::GlyphBytes; ++row)
        for (unsigned col = 0; col < 8; ++col) {
            const bool inside_bounds = row >= top && row <= bottom && col >= left && col <= right;
            // Comparing each pixel with the expected border catches both a gap in the outline and
            // ink inside it.
            const bool border = inside_bounds && (row == top || row == bottom || col == left || col == right);
            EXPECT_EQ((pc::bios_font_no_glyph[row] & (0x80u >> col)) != 0, border)
                << "row " << row << " column " << col;
        }
    // Row 7 and column 7 stay clear, as for letters, so a run of boxes does not merge into a bar.
    EXPECT_LT(bottom, 7u);
    EXPECT_LT(right, 7u);
}

// The shapes as drawn, so that an edit that shifts or mangles a glyph shows up here as a picture.
TEST(BiosFont, GreetingsReadsAsDrawn)
{
    const std::string expected =
        ".####.....................................##............................\n"
        "##..##...........................##.....................................\n"
        "##......##.###...####....####...#####....###....#####....#####...#####..\n"
        "##.###..###.....##..##..##..##...##.......##....##..##..##..##..##......\n"
        "##..##..##......######..######...##.......##....##..##..##..##...####...\n"
        "##..##..##......##......##.......##.......##....##..##...#####......##..\n"
        ".#####..##.......####....####.....###....####...##..##......##..#####...\n"
        "........................................................#####...........\n";
    EXPECT_EQ(render("Greetings"), expected);
}

}  // namespace
