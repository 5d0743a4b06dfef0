#include "dos/console.h"

namespace pc {

namespace {

std::uint32_t cell_address(int row, int column) { return TextWindowFirst + static_cast<std::uint32_t>(row * TextColumns + column) * 2; }

}  // namespace

void Console::write(std::string_view text)
{
    transcript_.append(text);
    if (sink_ != nullptr)
        sink_->write(text);
    if (!vga_.text_mode())
        return;
    for (char c : text)
        put(c);
    show_cursor();
}

void Console::put(char c)
{
    switch (c) {
    case '\n':  // DOS writes a line feed to the console as carriage return and line feed
        column_ = 0;
        ++row_;
        break;
    case '\r':
        column_ = 0;
        break;
    case '\b':
        if (column_ > 0)
            --column_;
        break;
    case '\a':
        break;
    case '\t':
        column_ = (column_ / 8 + 1) * 8;
        break;
    default:
        memory_.write8(cell_address(row_, column_), static_cast<std::uint8_t>(c));
        ++column_;
        break;
    }
    if (column_ >= TextColumns) {
        column_ = 0;
        ++row_;
    }
    if (row_ >= TextRows) {
        scroll_up();
        row_ = TextRows - 1;
    }
}

void Console::scroll_up()
{
    memory_.copy(cell_address(0, 0), cell_address(1, 0), (TextRows - 1) * TextColumns * 2);
    for (int column = 0; column < TextColumns; ++column) {
        memory_.write8(cell_address(TextRows - 1, column), ' ');
        memory_.write8(cell_address(TextRows - 1, column) + 1, 0x07);
    }
}

void Console::clear_screen()
{
    vga_.clear_text_memory();
    home_cursor();
}

void Console::home_cursor()
{
    row_ = column_ = 0;
    show_cursor();
}

void Console::move_cursor(int row, int column)
{
    if (row < 0 || row >= TextRows || column < 0 || column >= TextColumns)
        return;
    row_ = row;
    column_ = column;
    show_cursor();
}

void Console::teletype(char c)
{
    // The teletype's line feed moves down only; DOS adds the carriage return itself.
    const int column = column_;
    put(c);
    if (c == '\n')
        column_ = column;
    show_cursor();
}

void Console::show_cursor()
{
    vga_.set_cursor_location(static_cast<std::uint16_t>(row_ * TextColumns + column_));
}

std::string Console::screen_row(int row) const
{
    std::string text;
    for (int column = 0; column < TextColumns; ++column)
        text += static_cast<char>(vga_.text_memory()[(row * TextColumns + column) * 2]);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

}  // namespace pc
