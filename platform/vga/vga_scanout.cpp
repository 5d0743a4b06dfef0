// Scan-out: the current registers and display memory turned into the picture a monitor shows.
// It reads state only.
//
// Each scan line takes its memory address from the CRTC as the card counts it: the start address
// (plus the byte panning of 08h) at the top, the offset register once a character row, the rows
// doubled by 09h bit 7 and made of 09h's scan lines, started lower by the preset row scan, and
// from address 0 again after the line compare (the split screen), where the pel panning stops if
// the attribute controller says so. Where every picture row is the same number of scan lines, a
// picture row is one memory row (mode 13h: 320 x 200 from 400 lines); otherwise each scan line is
// a row of the picture.

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>

#include "bios/bios_font.h"
#include "vga/vga.h"
#include "vga/vga_timing.h"

namespace pc {

namespace {

constexpr int GlyphLines = 8;  // the ROM's glyphs, stretched to the character height

// How the CRTC walks display memory down the screen.
struct ScanShape {
    int lines = 0;        // scan lines shown
    int double_scan = 1;  // 09h bit 7
    int row_lines = 1;    // scan lines a character row
    int preset = 0;       // preset row scan
    int split = 0;        // line compare: lines after it start at address 0
    unsigned byte_pan = 0;
    unsigned pitch = 0;  // address counts a row
    int characters = 0;  // shown a line
    int repeat = 1;      // scan lines a picture row stands for
};

// Where scan line `line` fetches from, and which line of its character row it is.
struct LineStart {
    unsigned counter;
    int row_line;
    bool below_split;
};

LineStart line_start(const ScanShape& shape, unsigned start, int line)
{
    const bool below = line > shape.split;
    const int from_top = below ? line - shape.split - 1 : line;
    const int position = from_top / shape.double_scan + (below ? 0 : shape.preset);
    const unsigned base = below ? 0 : start + shape.byte_pan;
    return {base + static_cast<unsigned>(position / shape.row_lines) * shape.pitch, position % shape.row_lines, below};
}

}  // namespace

Picture Vga::scan_out() const
{
    Picture picture;
    scan_out(picture);
    return picture;
}

void Vga::scan_out(Picture& picture) const { scan_out_page(latched_start_, picture); }

void Vga::scan_out_page(std::uint16_t start_address, Picture& picture) const
{
    scan_out_from(start_address, picture);
    picture.serial = frame_serial_now();
}

void Vga::scan_out_from(std::uint16_t start_address, Picture& picture) const
{
    const VgaTiming timing = vga_timing_from_registers(misc_output_, sequencer_[SeqClockingMode], crtc_.data());
    const bool text = text_mode();
    const bool colors_256 = shows_256_colors();
    ScanShape shape;
    shape.lines = static_cast<int>(timing.shown_lines);
    shape.double_scan = (crtc_[CrtcMaximumScanLine] & CrtcDoubleScan) ? 2 : 1;
    shape.row_lines = (crtc_[CrtcMaximumScanLine] & CrtcMaxScanLineMask) + 1;
    shape.preset = crtc_[CrtcPresetRowScan] & 0x1F;
    shape.byte_pan = (crtc_[CrtcPresetRowScan] >> 5) & 3;
    shape.split = line_compare();
    shape.pitch = crtc_[CrtcOffset] * 2u;
    shape.characters = crtc_[CrtcHorizontalDisplayEnd] + 1;
    // A graphics row repeats its memory row on each of its scan lines: the picture keeps one.
    const int repeat = text ? 1 : shape.double_scan * shape.row_lines;
    const bool whole_rows = shape.lines % repeat == 0 && shape.preset == 0 &&
                            (shape.split >= shape.lines - 1 || (shape.split + 1) % repeat == 0);
    shape.repeat = whole_rows ? repeat : 1;

    const bool eight_dots = (sequencer_[SeqClockingMode] & 0x01) != 0;
    const int cell_width = text ? (eight_dots ? 8 : 9) : colors_256 ? 4 : 8;
    picture.kind = text         ? PictureKind::text
                   : colors_256 ? (chained() ? PictureKind::mode_13h : PictureKind::mode_z)
                                : PictureKind::planar_16;
    picture.width = shape.characters * cell_width;
    picture.height = shape.lines / shape.repeat;
    // The picture fills a 4:3 screen: a pixel is (4 / width) : (3 / height) wide to high.
    const int common = std::gcd(4 * picture.height, 3 * picture.width);
    picture.aspect_x = 4 * picture.height / common;
    picture.aspect_y = 3 * picture.width / common;
    picture.frame_hz = timing.frame_hz();
    picture.palette = dac_.colors();
    picture.border = static_cast<std::uint8_t>(attribute_[AttrOverscan] & dac_.pixel_mask());
    picture.indexes.resize(static_cast<std::size_t>(picture.width) * picture.height);
    picture.text_cells.clear();
    if (text) {
        // The cells as the rows from the start address hold them: what a text screen's hash reads.
        const int rows = shape.lines / shape.row_lines;
        picture.text_cells.resize(static_cast<std::size_t>(rows) * shape.characters * 2);
        std::uint8_t* cell = picture.text_cells.data();
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < shape.characters; ++column) {
                const std::size_t at =
                    (static_cast<std::size_t>(start_address + row * shape.pitch + column) * 2) % text_.size();
                *cell++ = text_[at];
                *cell++ = text_[at + 1];
            }
    }

    if (sequencer_[SeqClockingMode] & SeqClockingScreenOff) {
        picture.kind = PictureKind::blank;
        picture.palette = {};
        std::fill(picture.indexes.begin(), picture.indexes.end(), std::uint8_t{0});
        return;
    }
    if (!attribute_.screen_shown()) {
        std::fill(picture.indexes.begin(), picture.indexes.end(), picture.border);
        return;
    }

    // The 16 colours of the attribute palette as DAC registers, through the colour plane enable.
    std::array<std::uint8_t, 16> colours;
    for (unsigned c = 0; c < 16; ++c)
        colours[c] = static_cast<std::uint8_t>(
            attribute_.dac_index(c & (text ? 0x0F : attribute_[AttrColorPlaneEnable] & 0x0F)) & dac_.pixel_mask());
    const unsigned panning = attribute_[AttrPelPanning];
    const bool pan_top_only = (attribute_[AttrModeControl] & AttrModePanTopOnly) != 0;

    // One more character than shown, for what panning brings in from the right.
    std::array<std::uint8_t, 257 * 9> line;
    for (int y = 0; y < picture.height; ++y) {
        const LineStart at = line_start(shape, start_address, y * shape.repeat);
        const bool panned = !(at.below_split && pan_top_only);
        std::uint8_t* out = &picture.indexes[static_cast<std::size_t>(y) * picture.width];
        if (text) {
            const unsigned shift = !panned ? 0 : eight_dots ? panning & 7 : panning >= 8 ? 0 : panning + 1;
            scan_text_line(at.counter, at.row_line, shape.row_lines, shape.characters + 1, eight_dots, colours,
                           line.data());
            std::memcpy(out, line.data() + shift, picture.width);
        } else if (colors_256) {
            const unsigned shift = panned ? (panning & 7) >> 1 : 0;
            scan_256_line(at.counter, shape.characters + (shift != 0 ? 1 : 0), line.data(), out, shift, picture.width);
        } else {
            const unsigned shift = panned ? panning & 7 : 0;
            scan_planar_line(at.counter, shape.characters + 1, colours, line.data());
            std::memcpy(out, line.data() + shift, picture.width);
        }
    }
}

unsigned Vga::memory_offset(unsigned counter) const
{
    if (crtc_[CrtcUnderlineLocation] & CrtcDoublewordMode)
        return (counter << 2) & 0xFFFF;
    if (crtc_[CrtcModeControl] & CrtcByteMode)
        return counter & 0xFFFF;
    // Word mode: bit 15 (or 13) of the counter comes round to bit 0 of the address.
    const unsigned wrap_bit = (crtc_[CrtcModeControl] & CrtcAddressWrap) ? 15 : 13;
    return ((counter << 1) | ((counter >> wrap_bit) & 1)) & 0xFFFF;
}

void Vga::scan_256_line(unsigned counter, int fetches, std::uint8_t* line, std::uint8_t* out, unsigned shift,
                        int width) const
{
    const std::uint8_t mask = dac_.pixel_mask();
    const unsigned first = memory_offset(counter);
    const bool doubleword = (crtc_[CrtcUnderlineLocation] & CrtcDoublewordMode) != 0;
    if (doubleword && shift == 0 && first + static_cast<unsigned>(width) <= VgaPlaneBytes) {
        // Doubleword fetches at offsets 4k read bytes 4k..4k+3 of the store: one run.
        std::memcpy(out, vram_.data() + first, width);
    } else {
        for (int fetch = 0; fetch < fetches; ++fetch)
            std::memcpy(line + fetch * 4, vram_.data() + vram_index(0, memory_offset(counter + fetch)), 4);
        std::memcpy(out, line + shift, width);
    }
    if (mask != 0xFF)
        for (int i = 0; i < width; ++i)
            out[i] &= mask;
}

namespace {

// A plane byte's eight bits spread into eight bytes of 0 or 1, the leftmost pixel first: the
// multiplier puts bit 7 - j at the top of byte j, nine bits apart so nothing carries. Four of
// these, shifted by their planes and added, are eight pixels' colours at once.
constexpr std::uint64_t spread_bits(std::uint8_t byte)
{
    return ((byte * 0x8040201008040201ull) & 0x8080808080808080ull) >> 7;
}

}  // namespace

void Vga::scan_planar_line(unsigned counter, int fetches, const std::array<std::uint8_t, 16>& colours,
                           std::uint8_t* line) const
{
    for (int fetch = 0; fetch < fetches; ++fetch) {
        const std::uint8_t* planes = vram_.data() + vram_index(0, memory_offset(counter + fetch));
        const std::uint64_t values =
            spread_bits(planes[0]) | spread_bits(planes[1]) << 1 | spread_bits(planes[2]) << 2 | spread_bits(planes[3]) << 3;
        std::uint8_t* out = line + fetch * 8;
        for (int bit = 0; bit < 8; ++bit)
            out[bit] = colours[(values >> (8 * bit)) & 0x0F];
    }
}

void Vga::scan_text_line(unsigned counter, int row_line, int row_lines, int cells, bool eight_dots,
                         const std::array<std::uint8_t, 16>& colours, std::uint8_t* line) const
{
    const int cell_width = eight_dots ? 8 : 9;
    const bool blink_mode = (attribute_[AttrModeControl] & AttrModeBlink) != 0;
    const bool line_graphics = (attribute_[AttrModeControl] & AttrModeLineGraphics) != 0;
    const unsigned cursor = (crtc_[CrtcCursorLocationHigh] << 8) | crtc_[CrtcCursorLocationLow];
    const int cursor_first = crtc_[CrtcCursorStart] & 0x1F;
    const int cursor_last = crtc_[CrtcCursorEnd] & 0x1F;
    const bool cursor_shown = (crtc_[CrtcCursorStart] & 0x20) == 0 && cursor_blink_on() && row_line >= cursor_first &&
                              row_line <= cursor_last;
    const int glyph_line = row_line * GlyphLines / row_lines;
    for (int c = 0; c < cells; ++c) {
        // The CRTC compares the cursor location with the memory address it fetches, not the
        // place on screen.
        const unsigned address = (counter + c) & 0xFFFF;
        const std::size_t at = (static_cast<std::size_t>(address) * 2) % text_.size();
        const std::uint8_t code = text_[at];
        const std::uint8_t attribute = text_[at + 1];
        const std::uint8_t ink = colours[attribute & 0x0F];
        const std::uint8_t paper = colours[blink_mode ? (attribute >> 4) & 0x07 : attribute >> 4];
        const std::uint8_t* glyph = code < 128 ? &bios_font_8x8[code * GlyphBytes] : bios_font_no_glyph.data();
        std::uint8_t bits = glyph[glyph_line];
        if (blink_mode && (attribute & 0x80) && !character_blink_on())
            bits = 0;
        if (cursor_shown && address == (cursor & 0xFFFF))
            bits = 0xFF;
        std::uint8_t* pixel = line + c * cell_width;
        for (int x = 0; x < 8; ++x)
            pixel[x] = (bits & (0x80 >> x)) ? ink : paper;
        // The ninth dot is the background, but the line-drawing characters run on into it.
        if (!eight_dots)
            pixel[8] = line_graphics && code >= 0xC0 && code <= 0xDF && (bits & 1) ? ink : paper;
    }
}

}  // namespace pc
