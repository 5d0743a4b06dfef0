// The direct console calls (conio): key test and read with the pushed-back key, character and
// formatted output in the text window with the text attribute, the cursor within the window,
// the window, its lines, and cells copied to and from the program's buffers.

#include <cstdarg>
#include <cstdio>
#include <string>

#include "dos/formatted_text.h"
#include "machine/machine.h"
#include "orbilo/dos.h"
#include "orbilo/pc_services.h"

namespace {

pc::Machine& machine() { return pc::bound_machine(); }
pc::Console& console() { return pc::bound_machine().console(); }

// The screen's cells between two corners counted from 1, or false for corners off the screen.
bool cell_corners(int left, int top, int right, int bottom, pc::CellWindow& cells)
{
    const pc::BiosScreen& screen = console().screen();
    cells = {top - 1, left - 1, bottom - 1, right - 1};
    return cells.top >= 0 && cells.left >= 0 && cells.bottom < screen.rows() && cells.right < screen.columns() &&
           cells.top <= cells.bottom && cells.left <= cells.right;
}

}  // namespace

int kbhit()
{
    if (console().key_pushed_back())
        return 1;
    return machine().key_waiting() ? 1 : 0;
}

int getch() { return dos_getch(); }

int dos_getch()
{
    if (const std::optional<int> key = console().take_pushed_back_key())
        return *key;
    return machine().read_key();
}

int dos_ungetch(int c) { return console().push_back_key(c & 0xFF) ? c & 0xFF : -1; }
bool dos_pushed_back_key() { return console().key_pushed_back(); }

void clrscr() { machine().clear_console(); }

void gotoxy(int x, int y)
{
    // Within the window, from 1; a cell outside it leaves the cursor where it is.
    const pc::CellWindow& window = console().text_window();
    const int row = window.top + y - 1;
    const int column = window.left + x - 1;
    if (row < window.top || row > window.bottom || column < window.left || column > window.right)
        return;
    machine().move_cursor(row, column);
}

int wherex() { return console().cursor_column() - console().text_window().left + 1; }
int wherey() { return console().cursor_row() - console().text_window().top + 1; }

int cprintf(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    std::string text;
    const int length = pc::format_text(text, format, args);
    va_end(args);
    if (length >= 0)
        machine().write_conio(text);
    return length;
}

int cputs(const char* text)
{
    machine().write_conio(text);
    return 0;
}

int putch(int c)
{
    const char character = static_cast<char>(c);
    machine().write_conio(std::string_view(&character, 1));
    return c & 0xFF;
}

void dos_textattr(int attribute) { console().set_text_attribute(static_cast<std::uint8_t>(attribute)); }
int dos_gettextattr() { return console().text_attribute(); }

void dos_window(int left, int top, int right, int bottom)
{
    pc::CellWindow cells;
    if (cell_corners(left, top, right, bottom, cells))
        console().set_text_window(cells);
}

void dos_window_of(int& left, int& top, int& right, int& bottom)
{
    const pc::CellWindow& window = console().text_window();
    left = window.left + 1, top = window.top + 1, right = window.right + 1, bottom = window.bottom + 1;
}

void dos_clreol() { console().clear_to_end_of_line(); }
void dos_delline() { console().delete_line(); }
void dos_insline() { console().insert_line(); }
void dos_set_cursor_shape(std::uint8_t start, std::uint8_t end) { console().screen().set_cursor_shape(start, end); }

bool dos_gettext(int left, int top, int right, int bottom, void* cells)
{
    pc::CellWindow corners;
    if (!cell_corners(left, top, right, bottom, corners))
        return false;
    const pc::BiosScreen& screen = console().screen();
    auto* to = static_cast<std::uint8_t*>(cells);
    for (int row = corners.top; row <= corners.bottom; ++row)
        for (int column = corners.left; column <= corners.right; ++column) {
            const std::uint16_t cell = screen.read_cell(screen.active_page(), {row, column});
            *to++ = static_cast<std::uint8_t>(cell);
            *to++ = static_cast<std::uint8_t>(cell >> 8);
        }
    return true;
}

bool dos_puttext(int left, int top, int right, int bottom, const void* cells)
{
    pc::CellWindow corners;
    if (!cell_corners(left, top, right, bottom, corners))
        return false;
    pc::BiosScreen& screen = console().screen();
    const auto* from = static_cast<const std::uint8_t*>(cells);
    for (int row = corners.top; row <= corners.bottom; ++row)
        for (int column = corners.left; column <= corners.right; ++column, from += 2)
            screen.write_cell(screen.active_page(), {row, column}, from[0], from[1]);
    return true;
}
