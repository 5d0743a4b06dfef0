#pragma once
// printf-style text made on the host for the console's two ways out (DOS's standard output and
// conio's direct writes): the length, or a negative value for a format the host refuses.

#include <cstdarg>
#include <cstdio>
#include <string>

namespace pc {

inline int format_text(std::string& text, const char* format, std::va_list args)
{
    std::va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    if (length >= 0) {
        text.resize(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(text.data(), text.size(), format, again);
        text.resize(static_cast<std::size_t>(length));
    }
    va_end(again);
    return length;
}

}  // namespace pc
