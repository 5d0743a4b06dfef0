#include "bios/bios_screen.h"

#include <algorithm>

#include "bios/bios.h"
#include "bios/bios_font.h"
#include "vga/vga.h"

namespace pc {

namespace {

constexpr std::uint8_t Mode13h = 0x13;
constexpr int Width13h = 320;
constexpr std::uint16_t CrtcColorBase = 0x3D4;

constexpr std::uint32_t BiosRomLinear = std::uint32_t{BiosRomSegment} << 4;
constexpr std::uint8_t DataRotateXor = 0x18;
constexpr std::uint8_t WriteMode1 = 0x01;
constexpr std::uint8_t WriteMode2 = 0x02;
constexpr std::uint8_t AllPlanes = 0x0F;

std::uint32_t pixel_address(int x, int y) { return VgaWindowFirst + static_cast<std::uint32_t>(y * Width13h + x); }

const std::uint8_t* glyph_of(std::uint8_t code)
{
    return code < 128 ? &bios_font_8x8[code * GlyphBytes] : bios_font_no_glyph.data();
}

// A CRTC register as the BIOS's own OUTs set it, leaving the index the program chose.
void write_crtc(Vga& vga, std::uint8_t index, std::uint8_t value)
{
    const std::uint8_t chosen = vga.crtc().index();
    vga.select_crtc(index);
    vga.write_crtc(value);
    vga.select_crtc(chosen);
}

}  // namespace

std::uint8_t load_byte(Memory& memory, std::uint32_t linear) { return memory.read8(linear); }
void store_byte(Memory& memory, std::uint32_t linear, std::uint8_t value) { memory.write8(linear, value); }

std::uint32_t text_cell_address(int page, CellPosition at)
{
    return TextWindowFirst + static_cast<std::uint32_t>(page * TextPageBytes + (at.row * TextColumns + at.column) * 2);
}

bool planar_video_mode(std::uint8_t mode) { return mode == 0x0D || mode == 0x0E || mode == 0x10 || mode == 0x12; }

std::uint8_t BiosScreen::mode() const { return byte(BiosVideoModeAddress); }
bool BiosScreen::text() const { return mode() <= 0x03 || mode() == 0x07; }
bool BiosScreen::draws_glyphs() const { return mode() == Mode13h || planar(); }
int BiosScreen::columns() const { return std::max<int>(1, word(BiosColumnsAddress)); }
int BiosScreen::rows() const { return byte(BiosRowsAddress) + 1; }
int BiosScreen::active_page() const { return byte(BiosActivePageAddress) % TextPages; }

void BiosScreen::set_word(std::uint32_t linear, std::uint16_t value)
{
    store_byte(memory_, linear, static_cast<std::uint8_t>(value));
    store_byte(memory_, linear + 1, static_cast<std::uint8_t>(value >> 8));
}

int BiosScreen::pages() const
{
    switch (mode()) {
    case 0x0E: return 4;
    case 0x10: return 2;
    case 0x12:
    case Mode13h: return 1;
    default: return TextPages;
    }
}

void BiosScreen::select_page(int page)
{
    if (page < 0 || page >= pages())
        return;
    const auto page_start = static_cast<std::uint16_t>(page * word(BiosPageBytesAddress));
    store_byte(memory_, BiosActivePageAddress, static_cast<std::uint8_t>(page));
    set_word(BiosPageStartAddress, page_start);
    // The CRTC counts text in cells (two bytes) and the planes in bytes.
    const auto start = static_cast<std::uint16_t>(text() ? page_start / 2 : page_start);
    write_crtc(vga_, CrtcStartAddressHigh, static_cast<std::uint8_t>(start >> 8));
    write_crtc(vga_, CrtcStartAddressLow, static_cast<std::uint8_t>(start));
    show_cursor();
}

CellPosition BiosScreen::cursor(int page) const
{
    const std::uint32_t at = BiosCursorPositionsAddress + 2 * static_cast<std::uint32_t>(page % TextPages);
    return {byte(at + 1), byte(at)};
}

void BiosScreen::set_cursor(int page, CellPosition at)
{
    page %= TextPages;
    const std::uint32_t field = BiosCursorPositionsAddress + 2 * static_cast<std::uint32_t>(page);
    store_byte(memory_, field, static_cast<std::uint8_t>(at.column));
    store_byte(memory_, field + 1, static_cast<std::uint8_t>(at.row));
    if (page == active_page())
        show_cursor();
}

void BiosScreen::show_cursor()
{
    if (!text())
        return;
    const CellPosition at = cursor();
    const int page_cells = TextPageBytes / 2;
    vga_.set_cursor_location(static_cast<std::uint16_t>(active_page() * page_cells + at.row * columns() + at.column));
}

std::uint16_t BiosScreen::cursor_shape() const { return word(BiosCursorShapeAddress); }

void BiosScreen::set_cursor_shape(std::uint8_t start, std::uint8_t end)
{
    set_word(BiosCursorShapeAddress, static_cast<std::uint16_t>(start << 8 | end));
    if (!text())
        return;  // mode 13h shows no cursor: the shape waits for the next text mode
    // The VGA BIOS takes a shape given for the 8 lines of a CGA cell and draws it at the same
    // place in the taller cell: the underline (lines 6-7) at the cell's foot, other lines doubled.
    const int height = std::max<int>(8, byte(BiosCharHeightAddress));
    int first = start & 0x1F;
    int last = end & 0x1F;
    if (height > 8 && first < 8 && last < 8) {
        if (first >= 6 && last == 7) {
            first = height - 3;
            last = height - 2;
        } else {
            first = first * height / 8;
            last = last == 7 ? height - 1 : (last + 1) * height / 8 - 1;
        }
    }
    vga_.set_cursor_shape(static_cast<std::uint8_t>((start & CursorHidden) | first), static_cast<std::uint8_t>(last));
}

void BiosScreen::write_cell(int page, CellPosition at, std::uint8_t code, std::uint8_t attribute)
{
    if (at.row < 0 || at.row >= rows() || at.column < 0 || at.column >= columns())
        return;
    if (text()) {
        const std::uint32_t cell = text_cell_address(page % TextPages, at);
        store_byte(memory_, cell, code);
        store_byte(memory_, cell + 1, attribute);
        return;
    }
    if (planar()) {
        write_planar_cell(page, at, code, attribute);
        return;
    }
    if (!draws_glyphs())
        return;
    const std::uint8_t* glyph = glyph_of(code);
    const bool xor_onto = (attribute & 0x80) != 0;
    const auto colour = static_cast<std::uint8_t>(attribute & 0x7F);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const std::uint32_t pixel = pixel_address(at.column * 8 + x, at.row * 8 + y);
            const bool ink = (glyph[y] & (0x80 >> x)) != 0;
            if (xor_onto) {
                if (ink)
                    store_byte(memory_, pixel, static_cast<std::uint8_t>(load_byte(memory_, pixel) ^ colour));
            } else {
                store_byte(memory_, pixel, ink ? colour : 0);
            }
        }
    }
}

void BiosScreen::write_character(int page, CellPosition at, std::uint8_t code)
{
    if (!text()) {
        write_cell(page, at, code, DefaultAttribute);
        return;
    }
    if (at.row < 0 || at.row >= rows() || at.column < 0 || at.column >= columns())
        return;
    store_byte(memory_, text_cell_address(page % TextPages, at), code);
}

std::uint16_t BiosScreen::read_cell(int page, CellPosition at) const
{
    if (at.row < 0 || at.row >= rows() || at.column < 0 || at.column >= columns())
        return 0;
    if (text()) {
        const std::uint32_t cell = text_cell_address(page % TextPages, at);
        return static_cast<std::uint16_t>(byte(cell) | byte(cell + 1) << 8);
    }
    if (planar())
        return read_planar_cell(page, at);
    if (!draws_glyphs())
        return 0;
    std::uint8_t shape[8];
    for (int y = 0; y < 8; ++y) {
        shape[y] = 0;
        for (int x = 0; x < 8; ++x)
            if (byte(pixel_address(at.column * 8 + x, at.row * 8 + y)) != 0)
                shape[y] = static_cast<std::uint8_t>(shape[y] | 0x80 >> x);
    }
    for (unsigned code = 0; code < 128; ++code)
        if (std::equal(shape, shape + 8, glyph_of(static_cast<std::uint8_t>(code))))
            return static_cast<std::uint16_t>(code);
    return 0;
}

void BiosScreen::copy_row(int page, int to, int from, int left, int right)
{
    if (text()) {
        const std::uint32_t count = static_cast<std::uint32_t>(right - left + 1) * 2;
        memory_.copy(text_cell_address(page, {to, left}), text_cell_address(page, {from, left}), count);
        return;
    }
    if (planar()) {
        // Write mode 1: each byte read into the latches and stored from them, four planes at once.
        const int height = cell_height();
        set_all_planes();
        set_graphics(GcGraphicsMode, WriteMode1);
        for (int line = 0; line < height; ++line)
            for (int column = left; column <= right; ++column) {
                load_byte(memory_, VgaWindowFirst + planar_offset(page, column, from * height + line));
                store_byte(memory_, VgaWindowFirst + planar_offset(page, column, to * height + line), 0);
            }
        restore_graphics();
        return;
    }
    for (int y = 0; y < 8; ++y)
        memory_.copy(pixel_address(left * 8, to * 8 + y), pixel_address(left * 8, from * 8 + y),
                     static_cast<std::uint32_t>(right - left + 1) * 8);
}

void BiosScreen::blank_row(int page, int row, int left, int right, std::uint8_t attribute)
{
    if (text()) {
        for (int column = left; column <= right; ++column)
            write_cell(page, {row, column}, ' ', attribute);
        return;
    }
    if (planar()) {
        // Set/reset fills every pixel with the colour.
        const int height = cell_height();
        set_all_planes();
        set_graphics(GcSetReset, attribute & 0x0F);
        set_graphics(GcEnableSetReset, AllPlanes);
        for (int line = 0; line < height; ++line)
            for (int column = left; column <= right; ++column)
                store_byte(memory_, VgaWindowFirst + planar_offset(page, column, row * height + line), 0);
        restore_graphics();
        return;
    }
    for (int y = 0; y < 8; ++y)
        memory_.fill(pixel_address(left * 8, row * 8 + y), attribute, static_cast<std::uint32_t>(right - left + 1) * 8);
}

void BiosScreen::scroll(int page, CellWindow window, int lines, std::uint8_t attribute, bool up)
{
    if (!text() && !draws_glyphs())
        return;
    page %= TextPages;
    // The BIOS clips the corners to the screen.
    window.bottom = std::min(window.bottom, rows() - 1);
    window.right = std::min(window.right, columns() - 1);
    if (window.top < 0 || window.left < 0 || window.top > window.bottom || window.left > window.right)
        return;
    const int height = window.bottom - window.top + 1;
    if (lines <= 0 || lines > height)
        lines = height;
    for (int i = 0; i < height - lines; ++i) {
        const int to = up ? window.top + i : window.bottom - i;
        copy_row(page, to, up ? to + lines : to - lines, window.left, window.right);
    }
    for (int i = 0; i < lines; ++i)
        blank_row(page, up ? window.bottom - i : window.top + i, window.left, window.right, attribute);
}

int BiosScreen::cell_height() const
{
    const std::uint8_t height = byte(BiosCharHeightAddress);
    return height == 14 || height == 16 ? height : 8;
}

// A line of a glyph in the ROM font of the mode's character height; in 8 lines the codes from
// 128 on come from the table below the first (bios_font.h).
std::uint8_t BiosScreen::glyph_line(std::uint8_t code, int line) const
{
    const int height = cell_height();
    std::uint32_t offset = 0;
    if (height == 16)
        offset = BiosFont8x16Offset + code * 16u;
    else if (height == 14)
        offset = BiosFont8x14Offset + code * 14u;
    else
        offset = code < 128 ? BiosFontOffset + code * GlyphBytes : BiosFontUpperOffset + (code - 128u) * GlyphBytes;
    return memory_.peek8(BiosRomLinear + offset + static_cast<std::uint32_t>(line));
}

// The byte of 8 pixels at byte column x_byte, pixel row y of page, in the BIOS's 16-bit arithmetic.
std::uint16_t BiosScreen::planar_offset(int page, int x_byte, int y) const
{
    return static_cast<std::uint16_t>(page * word(BiosPageBytesAddress) + y * columns() + x_byte);
}

void BiosScreen::set_graphics(std::uint8_t index, std::uint8_t value)
{
    vga_.select_graphics(index);
    vga_.write_graphics(value);
}

void BiosScreen::set_all_planes()
{
    vga_.select_sequencer(SeqMapMask);
    vga_.write_sequencer(AllPlanes);
}

void BiosScreen::restore_graphics()
{
    set_graphics(GcSetReset, 0x00);
    set_graphics(GcEnableSetReset, 0x00);
    set_graphics(GcColorCompare, 0x00);
    set_graphics(GcDataRotate, 0x00);
    set_graphics(GcReadMapSelect, 0x00);
    set_graphics(GcGraphicsMode, 0x00);
    set_graphics(GcColorDontCare, AllPlanes);
    set_graphics(GcBitMask, 0xFF);
}

void BiosScreen::write_planar_cell(int page, CellPosition at, std::uint8_t code, std::uint8_t attribute)
{
    const auto colour = static_cast<std::uint8_t>(attribute & 0x0F);
    const bool xor_onto = (attribute & 0x80) != 0;
    const int height = cell_height();
    set_all_planes();
    if (xor_onto) {
        // The colour from set/reset where the glyph has ink, XORed onto the latched byte.
        set_graphics(GcSetReset, colour);
        set_graphics(GcEnableSetReset, AllPlanes);
        set_graphics(GcDataRotate, DataRotateXor);
    } else {
        // The planes of the colour's set bits take the glyph's line, the others 0 from set/reset:
        // the glyph in colour on black, one store a line.
        set_graphics(GcEnableSetReset, static_cast<std::uint8_t>(~colour & AllPlanes));
        set_graphics(GcBitMask, 0xFF);
    }
    for (int line = 0; line < height; ++line) {
        const std::uint32_t linear = VgaWindowFirst + planar_offset(page, at.column, at.row * height + line);
        const std::uint8_t glyph = glyph_line(code, line);
        if (xor_onto) {
            set_graphics(GcBitMask, glyph);
            load_byte(memory_, linear);
            store_byte(memory_, linear, 0xFF);
        } else {
            store_byte(memory_, linear, glyph);
        }
    }
    restore_graphics();
}

// The cell's shape is every pixel not black, whatever its colour.
std::uint16_t BiosScreen::read_planar_cell(int page, CellPosition at) const
{
    const int height = cell_height();
    std::uint8_t shape[16] = {};
    for (int line = 0; line < height; ++line) {
        const std::uint16_t offset = planar_offset(page, at.column, at.row * height + line);
        for (unsigned plane = 0; plane < 4; ++plane)
            shape[line] = static_cast<std::uint8_t>(shape[line] | vga_.plane_byte(plane, offset));
    }
    for (unsigned code = 0; code < 256; ++code) {
        int line = 0;
        while (line < height && glyph_line(static_cast<std::uint8_t>(code), line) == shape[line])
            ++line;
        if (line == height)
            return static_cast<std::uint16_t>(code);
    }
    return 0;
}

void BiosScreen::write_planar_pixel(int page, int x, int y, std::uint8_t colour)
{
    const std::uint32_t linear = VgaWindowFirst + planar_offset(page, x / 8, y);
    set_all_planes();
    set_graphics(GcGraphicsMode, WriteMode2);
    set_graphics(GcDataRotate, (colour & 0x80) ? DataRotateXor : 0x00);
    set_graphics(GcBitMask, static_cast<std::uint8_t>(0x80 >> (x & 7)));
    load_byte(memory_, linear);  // the latches keep the byte's other pixels
    store_byte(memory_, linear, colour & 0x0F);
    restore_graphics();
}

std::uint8_t BiosScreen::read_planar_pixel(int page, int x, int y)
{
    const std::uint32_t linear = VgaWindowFirst + planar_offset(page, x / 8, y);
    const auto bit = static_cast<std::uint8_t>(0x80 >> (x & 7));
    std::uint8_t colour = 0;
    for (std::uint8_t plane = 0; plane < 4; ++plane) {
        set_graphics(GcReadMapSelect, plane);
        if (load_byte(memory_, linear) & bit)
            colour = static_cast<std::uint8_t>(colour | 1u << plane);
    }
    restore_graphics();
    return colour;
}

void BiosScreen::reset_for_mode(std::uint8_t mode)
{
    // Columns, bytes a page, rows and the character height of each mode the BIOS sets.
    struct ModeFields {
        std::uint8_t mode;
        std::uint16_t columns, page_bytes;
        std::uint8_t rows, char_height;
    };
    constexpr ModeFields Fields[] = {
        {0x03, TextColumns, TextPageBytes, TextRows, 16}, {0x0D, 40, 0x2000, 25, 8}, {0x0E, 80, 0x4000, 25, 8},
        {0x10, 80, 0x8000, 25, 14},   {0x12, 80, 0xA000, 30, 16}, {Mode13h, GlyphColumns13h, 0xFA00, 25, 8},
    };
    ModeFields fields = Fields[0];
    for (const ModeFields& row : Fields)
        if (row.mode == mode)
            fields = row;
    store_byte(memory_, BiosVideoModeAddress, mode);
    set_word(BiosColumnsAddress, fields.columns);
    set_word(BiosPageBytesAddress, fields.page_bytes);
    set_word(BiosPageStartAddress, 0);
    for (int page = 0; page < TextPages; ++page)
        set_word(BiosCursorPositionsAddress + 2 * static_cast<std::uint32_t>(page), 0);
    store_byte(memory_, BiosActivePageAddress, 0);
    set_word(BiosCrtcBaseAddress, CrtcColorBase);
    store_byte(memory_, BiosModeControlAddress, text() ? 0x29 : 0x09);  // blinking on after a text mode set
    store_byte(memory_, BiosRowsAddress, static_cast<std::uint8_t>(fields.rows - 1));
    store_byte(memory_, BiosCharHeightAddress, fields.char_height);
    store_byte(memory_, BiosCharHeightAddress + 1, 0);
    set_cursor_shape(0x06, 0x07);
    show_cursor();
}

}  // namespace pc
