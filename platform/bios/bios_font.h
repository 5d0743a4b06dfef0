#pragma once
// The 8 x 8 character glyphs of the emulated BIOS ROM.
//
// The ROM keeps glyphs for codes 0-127 at F000:FA6E: 8 bytes a glyph, the first byte the top
// row, bit 7 the leftmost pixel, a set bit ink. The shapes are this project's own.
//
// Codes 128-255 have no glyph in that table. Code read as a signed char places its glyph up to
// 1,024 bytes before the table (F000:F66E for code 128), so the emulated ROM keeps a second table
// there: every one of those codes shows a small hollow box, which marks "no glyph" and can never
// reach outside the ROM.

#include <array>
#include <cstdint>

namespace pc {

constexpr std::uint16_t BiosRomSegment = 0xF000;
constexpr std::uint16_t BiosFontOffset = 0xFA6E;
constexpr unsigned GlyphBytes = 8;
// Codes 128-255 in the 8 x 8 table below the first (see above), and the taller fonts.
constexpr std::uint16_t BiosFontUpperOffset = BiosFontOffset - 128 * GlyphBytes;
constexpr std::uint16_t BiosFont8x14Offset = 0x9000;
constexpr std::uint16_t BiosFont8x16Offset = 0xA000;
// The video BIOS's static functionality table (INT 10h function 1Bh points to it).
constexpr std::uint16_t BiosStaticFunctionalityOffset = 0xB000;

// Glyphs of codes 0-127, glyph n at byte n x 8.
extern const std::array<std::uint8_t, 128 * GlyphBytes> bios_font_8x8;
// The glyph shown for every code from 128 to 255.
extern const std::array<std::uint8_t, GlyphBytes> bios_font_no_glyph;

}  // namespace pc
