#pragma once
// The DOS console: standard output and the direct console calls (conio), on the BIOS's screen.
//
// Standard output (write) goes to the sink the front end attached (none by default: the machine
// itself writes nothing on the host) and onto the screen the way DOS writes it through the BIOS
// teletype: in text mode onto the active page at the BIOS cursor (a line feed starts a new line,
// the screen scrolls at the bottom, the cells keep their attributes), in the graphics modes (13h
// and the 16-colour ones) as glyphs in colour 07h. On a screen the BIOS did not set (the
// adapter's registers changed to another mode by the program) it reaches the sink only.
//
// The direct console (conio_write) writes character and attribute cells in the text window
// (window(), the whole screen at first) with the text attribute (textattr, 07h at first): a line
// feed moves down only, a carriage return to the window's left edge, the window scrolls at its
// foot. In the graphics modes it draws the glyphs in the attribute's colour, as the BIOS does for a
// program's INT 10h calls. It goes to the sink too, so a headless run's transcript has it.
//
// The cursor is the BIOS's (the data area's, bios_screen.h); row and column here count from 0
// on the whole screen.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "bios/bios_screen.h"
#include "machine/memory.h"
#include "vga/vga.h"

namespace pc {

constexpr std::uint8_t DosTeletypeColour = 0x07;  // the colour DOS hands the teletype in graphics

// Where the console's standard output goes on the host, as the front end chooses.
class ConsoleSink {
public:
    virtual ~ConsoleSink() = default;
    virtual void write(std::string_view text) = 0;
};

class Console {
public:
    Console(Memory& memory, Vga& vga) : vga_(vga), screen_(memory, vga) {}

    // Nothing written yet, the whole screen the window (the cursor is the data area's); the sink stays attached (the
    // front end's).
    void reset()
    {
        transcript_.clear();
        attribute_ = DefaultAttribute;
        window_ = CellWindow{0, 0, TextRows - 1, TextColumns - 1};
        pushed_back_.reset();
    }
    void attach_sink(ConsoleSink* sink) { sink_ = sink; }
    // False when text had to stay off the screen (one the BIOS did not set).
    bool write(std::string_view text);
    void conio_write(std::string_view text);
    // Clears the text window with the text attribute and puts the cursor at its top left.
    void clear_screen();
    void home_cursor();
    // The cursor to a cell, row and column from 0; a cell off the screen leaves it where it is.
    void move_cursor(int row, int column);
    // One character as the BIOS's teletype writes it (INT 10h function 0Eh): in text mode onto
    // the active page keeping the cell's attribute, in the graphics modes as a glyph in colour.
    void teletype(char c, std::uint8_t colour = DefaultAttribute);

    // The direct console's window and attribute.
    std::uint8_t text_attribute() const { return attribute_; }
    void set_text_attribute(std::uint8_t attribute) { attribute_ = attribute; }
    const CellWindow& text_window() const { return window_; }
    // Corners from 0; a window that does not fit the screen is refused, as conio refuses it.
    bool set_text_window(CellWindow window);
    // Within the window: clear to its right edge, delete or insert the cursor's line.
    void clear_to_end_of_line();
    void delete_line();
    void insert_line();

    // conio's ungetch: one key that the next key read (and key test) finds first.
    bool push_back_key(int c)
    {
        if (pushed_back_)
            return false;
        pushed_back_ = c;
        return true;
    }
    std::optional<int> take_pushed_back_key() { return std::exchange(pushed_back_, std::nullopt); }
    bool key_pushed_back() const { return pushed_back_.has_value(); }

    BiosScreen& screen() { return screen_; }
    const BiosScreen& screen() const { return screen_; }
    int cursor_row() const { return screen_.cursor().row; }
    int cursor_column() const { return screen_.cursor().column; }
    // Everything written so far, for tests.
    const std::string& transcript() const { return transcript_; }
    // The text of one screen row of the active page, trailing blanks removed.
    std::string screen_row(int row) const;
    // The attribute of a cell of the active page.
    std::uint8_t attribute_at(int row, int column) const;

private:
    void to_host(std::string_view text);
    // Steps the cursor; at the foot of region it scrolls region up, blanking with attribute.
    void put(char c, bool line_feed_returns, const CellWindow& region, std::uint8_t attribute, bool keep_attribute);
    CellWindow whole_screen() const;

    Vga& vga_;
    BiosScreen screen_;
    ConsoleSink* sink_ = nullptr;
    std::string transcript_;
    std::uint8_t attribute_ = DefaultAttribute;
    CellWindow window_{0, 0, TextRows - 1, TextColumns - 1};
    std::optional<int> pushed_back_;
};

}  // namespace pc
