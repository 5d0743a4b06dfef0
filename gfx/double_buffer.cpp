// The double buffer: one off-screen frame of 320-byte rows in the far heap, shown with one
// word-wide block move; the word copy; and pixel and text routines that draw into it.

#include <cstring>

#include "buffer_rows.h"
#include "glyph.h"
#include "orbilo/libs.h"

far_ptr<unsigned char> double_buffer = nullptr;
std::uint16_t double_buffer_height = 200;
std::uint16_t double_buffer_size = 32000;

std::int16_t Create_Double_Buffer(std::int16_t num_lines)
{
    // From 204 rows on the 16-bit size no longer describes the block: such requests, and rows
    // of 0 or fewer, are refused like a failed allocation, and nothing is allocated.
    if (num_lines < 1 || num_lines > 203) {
        double_buffer = nullptr;
        dos_printf("\nCouldn't allocate double buffer.");
        return 0;
    }
    const std::uint16_t bytes = static_cast<std::uint16_t>((num_lines + 1) * 320);
    double_buffer = (far_ptr<unsigned char>)farmalloc(bytes);
    if (double_buffer == nullptr) {
        dos_printf("\nCouldn't allocate double buffer.");
        return 0;
    }
    double_buffer_height = static_cast<std::uint16_t>(num_lines);
    double_buffer_size = static_cast<std::uint16_t>(static_cast<std::uint16_t>(num_lines * 320) / 2);
    _fmemset(double_buffer, 0, static_cast<std::uint16_t>(num_lines * 320));
    return 1;
}

void Delete_Double_Buffer(void)
{
    // The pointer is cleared, so a second delete does nothing.
    if (double_buffer) {
        farfree(double_buffer);
        double_buffer = nullptr;
    }
}

void Fill_Double_Buffer(std::int16_t color)
{
    if (!double_buffer)
        return;
    const std::uint16_t byte = static_cast<unsigned char>(color);
    rep_stosw(double_buffer, static_cast<std::uint16_t>((byte << 8) | byte), double_buffer_size);
}

void Display_Double_Buffer(far_ptr<unsigned char> buffer, std::int16_t y)
{
    rep_movsw(video_buffer + Row_Offset(0, y), buffer, double_buffer_size);
}

void fwordcpy(far_ptr<void> destination, far_ptr<void> source, std::int16_t num_words)
{
    rep_movsw(destination, source, static_cast<std::uint16_t>(num_words));
}

// Without a buffer the _DB routines and the fill do nothing (a read gives 0): a null far
// pointer would otherwise aim them at the interrupt vectors at 0000:0000.
void Write_Pixel_DB(std::int16_t x, std::int16_t y, std::int16_t color)
{
    if (!double_buffer)
        return;
    double_buffer[Row_Offset(x, y)] = static_cast<unsigned char>(color);
}

std::int16_t Read_Pixel_DB(std::int16_t x, std::int16_t y)
{
    if (!double_buffer)
        return 0;
    return static_cast<unsigned char>(double_buffer[Row_Offset(x, y)]);
}

void Print_Char_DB(std::int16_t xc, std::int16_t yc, char c, std::int16_t color, std::int16_t transparent)
{
    if (!double_buffer)
        return;
    Draw_Glyph(double_buffer, xc, yc, c, color, transparent);
}

void Print_String_DB(std::int16_t x, std::int16_t y, std::int16_t color, const char* string, std::int16_t transparent)
{
    const std::int16_t length = static_cast<std::int16_t>(std::strlen(string));
    for (std::int16_t index = 0; index < length; index++)
        Print_Char_DB(static_cast<std::int16_t>(x + (index << 3)), y, string[index], color, transparent);
}
