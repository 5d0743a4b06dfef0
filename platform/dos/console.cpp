#include "dos/console.h"

#include <algorithm>

namespace pc {

void Console::to_host(std::string_view text)
{
    transcript_.append(text);
    if (sink_ != nullptr)
        sink_->write(text);
}

CellWindow Console::whole_screen() const { return {0, 0, screen_.rows() - 1, screen_.columns() - 1}; }

bool Console::write(std::string_view text)
{
    to_host(text);
    if (vga_.text_mode() && screen_.text()) {
        for (char c : text)
            put(c, true, whole_screen(), DefaultAttribute, true);
        return true;
    }
    if (vga_.text_mode() || !screen_.draws_glyphs())
        return text.empty();
    // DOS's console driver writes each character through the BIOS's teletype in colour 07h, a
    // line feed as a carriage return and a line feed.
    for (char c : text) {
        if (c == '\n')
            teletype('\r', DosTeletypeColour);
        teletype(c, DosTeletypeColour);
    }
    return true;
}

void Console::conio_write(std::string_view text)
{
    to_host(text);
    const bool cells = vga_.text_mode() && screen_.text();
    const bool glyphs = !vga_.text_mode() && screen_.draws_glyphs();
    if (!cells && !glyphs)
        return;  // a mode the BIOS does not know: the host has it
    CellWindow region = window_;
    if (glyphs)
        region = whole_screen();
    // Borland's conio keeps its cursor inside its window; a program that moved it out through
    // the BIOS writes from the window's nearest cell.
    CellPosition at = screen_.cursor();
    at.row = std::clamp(at.row, region.top, region.bottom);
    at.column = std::clamp(at.column, region.left, region.right);
    screen_.set_cursor(at);
    for (char c : text)
        put(c, false, region, attribute_, false);
}

void Console::put(char c, bool line_feed_returns, const CellWindow& region, std::uint8_t attribute, bool keep_attribute)
{
    CellPosition at = screen_.cursor();
    const int page = screen_.active_page();
    switch (c) {
    case '\n':  // DOS writes a line feed to the console as carriage return and line feed
        if (line_feed_returns)
            at.column = region.left;
        ++at.row;
        break;
    case '\r':
        at.column = region.left;
        break;
    case '\b':
        if (at.column > region.left)
            --at.column;
        break;
    case '\a':
        break;
    case '\t':
        at.column = (at.column / 8 + 1) * 8;
        break;
    default:
        if (keep_attribute)
            screen_.write_character(page, at, static_cast<std::uint8_t>(c));
        else
            screen_.write_cell(page, at, static_cast<std::uint8_t>(c), attribute);
        ++at.column;
        break;
    }
    if (at.column > region.right) {
        at.column = region.left;
        ++at.row;
    }
    if (at.row > region.bottom) {
        // Text scrolls in blanks of the attribute; the graphics modes in black.
        screen_.scroll(page, region, 1, screen_.text() ? attribute : 0, true);
        at.row = region.bottom;
    }
    screen_.set_cursor(at);
}

void Console::teletype(char c, std::uint8_t colour)
{
    if (screen_.text()) {
        // The teletype's line feed moves down only; DOS adds the carriage return itself.
        put(c, false, whole_screen(), DefaultAttribute, true);
        return;
    }
    put(c, false, whole_screen(), colour, false);
}

bool Console::set_text_window(CellWindow window)
{
    if (window.top < 0 || window.left < 0 || window.bottom >= screen_.rows() || window.right >= screen_.columns() ||
        window.top > window.bottom || window.left > window.right)
        return false;
    window_ = window;
    screen_.set_cursor({window.top, window.left});
    return true;
}

void Console::clear_screen()
{
    if (screen_.text())
        screen_.scroll(screen_.active_page(), window_, 0, attribute_, true);
    else
        screen_.scroll(0, whole_screen(), 0, 0, true);  // the graphics modes: black
    home_cursor();
}

void Console::home_cursor() { screen_.set_cursor({window_.top, window_.left}); }

void Console::move_cursor(int row, int column)
{
    if (row < 0 || row >= screen_.rows() || column < 0 || column >= screen_.columns())
        return;
    screen_.set_cursor({row, column});
}

void Console::clear_to_end_of_line()
{
    const CellPosition at = screen_.cursor();
    for (int column = at.column; column <= window_.right; ++column)
        screen_.write_cell(screen_.active_page(), {at.row, column}, ' ', attribute_);
}

void Console::delete_line()
{
    const CellPosition at = screen_.cursor();
    CellWindow below = window_;
    below.top = at.row;
    screen_.scroll(screen_.active_page(), below, 1, attribute_, true);
}

void Console::insert_line()
{
    const CellPosition at = screen_.cursor();
    CellWindow below = window_;
    below.top = at.row;
    screen_.scroll(screen_.active_page(), below, 1, attribute_, false);
}

std::string Console::screen_row(int row) const
{
    std::string text;
    for (int column = 0; column < screen_.columns(); ++column)
        text += static_cast<char>(screen_.read_cell(screen_.active_page(), {row, column}) & 0xFF);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

std::uint8_t Console::attribute_at(int row, int column) const
{
    return static_cast<std::uint8_t>(screen_.read_cell(screen_.active_page(), {row, column}) >> 8);
}

}  // namespace pc
