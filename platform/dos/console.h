#pragma once
// The DOS console's output side: text written to standard output goes to the sink the front end
// attached (none by default: the machine itself writes nothing on the host) and, while the VGA is
// in text mode, onto the emulated 80 x 25 screen at the cursor, the way DOS writes it through the
// BIOS teletype (a line feed starts a new line, the screen scrolls at the bottom). In a graphics
// mode the text reaches the sink only.

#include <cstdint>
#include <string>
#include <string_view>

#include "machine/memory.h"
#include "vga/vga.h"

namespace pc {

// Where the console's standard output goes on the host, as the front end chooses.
class ConsoleSink {
public:
    virtual ~ConsoleSink() = default;
    virtual void write(std::string_view text) = 0;
};

class Console {
public:
    Console(Memory& memory, Vga& vga) : memory_(memory), vga_(vga) {}

    // The cursor home and nothing written yet; the sink stays attached (the front end's).
    void reset()
    {
        transcript_.clear();
        row_ = column_ = 0;
    }
    void attach_sink(ConsoleSink* sink) { sink_ = sink; }
    void write(std::string_view text);
    void clear_screen();
    void home_cursor();
    // The cursor to a cell, row and column from 0; a cell off the screen leaves it where it is.
    void move_cursor(int row, int column);
    // One character onto the screen only, as the BIOS's teletype writes it (text mode).
    void teletype(char c);

    int cursor_row() const { return row_; }
    int cursor_column() const { return column_; }
    // Everything written so far, for tests.
    const std::string& transcript() const { return transcript_; }
    // The text of one screen row, trailing blanks removed.
    std::string screen_row(int row) const;

private:
    void put(char c);
    void scroll_up();
    void show_cursor();

    Memory& memory_;
    Vga& vga_;
    ConsoleSink* sink_ = nullptr;
    std::string transcript_;
    int row_ = 0;
    int column_ = 0;
};

}  // namespace pc
