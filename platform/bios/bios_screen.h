#pragma once
// The screen as the BIOS keeps it: the video fields of the data area (mode, columns, rows, page,
// the cursor of each page and its shape) and the cells the video service reads and writes, in
// text mode (character and attribute at B800h, 4 KB a page), in mode 13h (8 x 8 glyphs on a
// 40 x 25 grid, drawn in a colour) and in the 16-colour modes (glyphs of the mode's character
// height, 8, 14 or 16 lines, one byte of each plane a line, drawn through the graphics
// controller as the BIOS drew them). The console and the INT 10h service share these, so the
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

// The 16-colour modes this BIOS sets: 0Dh (320 x 200), 0Eh (640 x 200), 10h (640 x 350), 12h
// (640 x 480), four planes each.
bool planar_video_mode(std::uint8_t mode);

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
    // Text mode (03h): cells at B800h. Mode 13h and the 16-colour modes: the BIOS draws glyphs.
    bool text() const;
    bool draws_glyphs() const;
    int columns() const;
    int rows() const;
    int active_page() const;
    // The pages of the mode: 8 in text mode and 0Dh, 4 in 0Eh, 2 in 10h, 1 in 12h and 13h. The
    // CRTC shows the page chosen from its first byte (text: its first cell).
    int pages() const;
    void select_page(int page);

    CellPosition cursor(int page) const;
    CellPosition cursor() const { return cursor(active_page()); }
    // Off-screen positions are kept, as the BIOS keeps them; the CRTC shows the active page's.
    void set_cursor(int page, CellPosition at);
    void set_cursor(CellPosition at) { set_cursor(active_page(), at); }
    std::uint16_t cursor_shape() const;
    void set_cursor_shape(std::uint8_t start, std::uint8_t end);

    // One cell: in text mode the character and attribute on a page; in the graphics modes a glyph
    // drawn in colour on black, or XORed onto the picture when the colour's bit 7 is set.
    void write_cell(int page, CellPosition at, std::uint8_t code, std::uint8_t attribute);
    void write_character(int page, CellPosition at, std::uint8_t code);  // keeps the attribute
    // Character and attribute; in the graphics modes the code whose glyph the cell shows (any
    // colour on black), or 0 when none matches, and attribute 0.
    std::uint16_t read_cell(int page, CellPosition at) const;
    // Moves the window's rows up (or down) by lines, blanking the rows left behind with blanks
    // of attribute (graphics modes: colour); lines 0 or more than the window's height blank it all.
    void scroll(int page, CellWindow window, int lines, std::uint8_t attribute, bool up);

    // A pixel of a 16-colour mode (INT 10h 0Ch/0Dh) at column x, row y of page: written in write
    // mode 2 through the bit mask (XORed when colour's bit 7 is set), read plane by plane.
    void write_planar_pixel(int page, int x, int y, std::uint8_t colour);
    std::uint8_t read_planar_pixel(int page, int x, int y);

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

    // The 16-colour modes. The BIOS sets the graphics controller for each task and leaves it as
    // the mode set had it (write mode 0, no set/reset, rotation or compare, all bits, plane 0).
    bool planar() const { return planar_video_mode(mode()); }
    int cell_height() const;
    std::uint8_t glyph_line(std::uint8_t code, int line) const;
    std::uint16_t planar_offset(int page, int x_byte, int y) const;
    void set_graphics(std::uint8_t index, std::uint8_t value);
    void set_all_planes();
    void restore_graphics();
    void write_planar_cell(int page, CellPosition at, std::uint8_t code, std::uint8_t attribute);
    std::uint16_t read_planar_cell(int page, CellPosition at) const;

    Memory& memory_;
    Vga& vga_;
};

std::uint32_t text_cell_address(int page, CellPosition at);

// A byte of memory as the BIOS's and DOS's own code loads and stores it: one call, so that the
// services, which reach memory a byte at a time, stay small.
std::uint8_t load_byte(Memory& memory, std::uint32_t linear);
void store_byte(Memory& memory, std::uint32_t linear, std::uint8_t value);

}  // namespace pc
