#pragma once
// The screen as the BIOS keeps it: the video fields of the data area (mode, columns, rows, page,
// the cursor of each page and its shape) and the cells the video service reads and writes, in
// text mode (character and attribute at B800h, 4 KB a page) and in mode 13h (8 x 8 glyphs on a
// 40 x 25 grid, drawn in a colour). The console and the INT 10h service share these, so the
// cursor lives in one place: the data area, where a program may read it too.

#include <cstdint>

#include "machine/memory.h"

namespace pc {

class Vga;

constexpr std::uint32_t BiosEquipmentAddress = 0x410;
constexpr std::uint32_t BiosMemorySizeAddress = 0x413;
constexpr std::uint32_t BiosColumnsAddress = 0x44A;
constexpr std::uint32_t BiosPageBytesAddress = 0x44C;
constexpr std::uint32_t BiosPageStartAddress = 0x44E;
constexpr std::uint32_t BiosCursorPositionsAddress = 0x450;  // 8 words, column then row
constexpr std::uint32_t BiosCursorShapeAddress = 0x460;      // end line, then start line
constexpr std::uint32_t BiosActivePageAddress = 0x462;
constexpr std::uint32_t BiosCrtcBaseAddress = 0x463;
constexpr std::uint32_t BiosModeControlAddress = 0x465;  // bit 5: blinking attributes
constexpr std::uint32_t BiosRowsAddress = 0x484;         // rows - 1
constexpr std::uint32_t BiosCharHeightAddress = 0x485;

constexpr std::uint8_t ModeControlBlink = 0x20;
constexpr std::uint8_t CursorHidden = 0x20;  // in the start line
constexpr int TextPages = 8;
constexpr int TextPageBytes = 0x1000;
constexpr int GlyphColumns13h = 40;
constexpr int GlyphRows13h = 25;
constexpr std::uint8_t DefaultAttribute = 0x07;  // light grey on black

struct CellPosition {
    int row = 0;
    int column = 0;
};

// A rectangle of cells, corners included.
struct CellWindow {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
};

class BiosScreen {
public:
    BiosScreen(Memory& memory, Vga& vga) : memory_(memory), vga_(vga) {}

    std::uint8_t mode() const;
    // Text mode (03h): cells at B800h. Mode 13h: the BIOS draws glyphs. The 16-colour planar
    // modes have neither here: their cells are not emulated.
    bool text() const;
    bool draws_glyphs() const;
    int columns() const;
    int rows() const;
    int active_page() const;
    void select_page(int page);

    CellPosition cursor(int page) const;
    CellPosition cursor() const { return cursor(active_page()); }
    // Off-screen positions are kept, as the BIOS keeps them; the CRTC shows the active page's.
    void set_cursor(int page, CellPosition at);
    void set_cursor(CellPosition at) { set_cursor(active_page(), at); }
    std::uint16_t cursor_shape() const;
    void set_cursor_shape(std::uint8_t start, std::uint8_t end);

    // One cell: in text mode the character and attribute on a page; in mode 13h a glyph drawn in
    // colour on black, or XORed onto the picture when the colour's bit 7 is set.
    void write_cell(int page, CellPosition at, std::uint8_t code, std::uint8_t attribute);
    void write_character(int page, CellPosition at, std::uint8_t code);  // keeps the attribute
    // Character and attribute; in mode 13h the code whose glyph the cell shows (any colour on
    // black), or 0 when none matches, and attribute 0.
    std::uint16_t read_cell(int page, CellPosition at) const;
    // Moves the window's rows up (or down) by lines, blanking the rows left behind with blanks
    // of attribute (mode 13h: colour); lines 0 or more than the window's height blank it all.
    void scroll(int page, CellWindow window, int lines, std::uint8_t attribute, bool up);

    // What the mode set leaves in the data area.
    void reset_for_mode(std::uint8_t mode);

private:
    std::uint8_t byte(std::uint32_t linear) const { return memory_.peek8(linear); }
    std::uint16_t word(std::uint32_t linear) const
    {
        return static_cast<std::uint16_t>(memory_.peek8(linear) | memory_.peek8(linear + 1) << 8);
    }
    void set_word(std::uint32_t linear, std::uint16_t value);
    void show_cursor();
    void copy_row(int page, int to, int from, int left, int right);
    void blank_row(int page, int row, int left, int right, std::uint8_t attribute);

    Memory& memory_;
    Vga& vga_;
};

std::uint32_t text_cell_address(int page, CellPosition at);

// A byte of memory as the BIOS's and DOS's own code loads and stores it: one call, so that the
// services, which reach memory a byte at a time, stay small.
std::uint8_t load_byte(Memory& memory, std::uint32_t linear);
void store_byte(Memory& memory, std::uint32_t linear, std::uint8_t value);

}  // namespace pc
