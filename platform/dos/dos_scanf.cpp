// scanf's family for a translated DOS C program: the conversions store at the sizes the DOS
// compilers had (%d, %u, %x, %n an int of 16 bits, %ld a long of 32, %f a float, %lf a double).
// Each conversion is read by the host's own scanf, one at a time with the text before it, into a
// value of the host's size, then stored at the program's.

#include "orbilo/dos_c.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace dos_library {
namespace {

// Where the text comes from: a string read on from an offset, or a stream.
struct Source {
    const char* text = nullptr;  // sscanf's
    FILE* stream = nullptr;      // fscanf's
    std::size_t consumed = 0;
};

constexpr int InputEnded = -1;
constexpr int NoMatch = -2;

// One piece (text to match, then at most one conversion, then %n): how many it assigned, or
// InputEnded or NoMatch. value is null for a conversion that is not stored.
int read_piece(Source& source, const std::string& piece, void* value)
{
    int count = -1;
    int assigned = 0;
    if (source.text != nullptr)
        assigned = value != nullptr ? std::sscanf(source.text + source.consumed, piece.c_str(), value, &count)
                                    : std::sscanf(source.text + source.consumed, piece.c_str(), &count);
    else
        assigned = value != nullptr ? std::fscanf(source.stream, piece.c_str(), value, &count)
                                    : std::fscanf(source.stream, piece.c_str(), &count);
    if (count < 0)
        return assigned == EOF ? InputEnded : NoMatch;
    source.consumed += static_cast<std::size_t>(count);
    return assigned;
}

int scan(Source& source, const char* format, std::va_list args)
{
    int stored = 0;
    bool any_input = false;
    std::string piece;
    for (const char* f = format; *f != '\0';) {
        if (*f != '%' || f[1] == '%') {
            piece += *f;
            if (*f == '%')
                piece += *++f;
            ++f;
            continue;
        }
        const char* start = f++;
        const bool suppressed = *f == '*';
        if (suppressed)
            ++f;
        while (*f >= '0' && *f <= '9')
            ++f;
        const std::string width(start + 1 + (suppressed ? 1 : 0), f);
        char size = 0;
        if (*f == 'h' || *f == 'l' || *f == 'L' || *f == 'N' || *f == 'F')
            size = *f++;
        const char conversion = *f;
        if (conversion == '\0')
            break;
        std::string set;
        if (conversion == '[') {  // the scan set, up to its ], which may come first
            const char* end = f + 1;
            if (*end == '^')
                ++end;
            if (*end == ']')
                ++end;
            while (*end != '\0' && *end != ']')
                ++end;
            if (*end == '\0')
                break;
            set.assign(f, end + 1);
            f = end;
        }
        ++f;
        if (conversion == 'n') {  // the characters read so far, the text before it matched first
            if (!piece.empty()) {
                const int matched = read_piece(source, piece + "%n", nullptr);
                if (matched == InputEnded && stored == 0 && !any_input)
                    return EOF;
                if (matched < 0)
                    return stored;
            }
            piece.clear();
            if (!suppressed)
                *va_arg(args, int16_t*) = static_cast<int16_t>(source.consumed);
            continue;
        }
        piece += '%';
        if (suppressed)
            piece += '*';
        piece += width;
        enum class Kind { Signed, Unsigned, Real, Text } kind = Kind::Text;
        if (std::strchr("di", conversion) != nullptr)
            kind = Kind::Signed;
        else if (std::strchr("uoxX", conversion) != nullptr)
            kind = Kind::Unsigned;
        else if (std::strchr("eEfgG", conversion) != nullptr)
            kind = Kind::Real;
        else if (std::strchr("cs[", conversion) == nullptr)
            return stored;  // a conversion the DOS libraries did not have either
        const bool wide = size == 'l' || size == 'L';
        long whole = 0;
        unsigned long unsigned_whole = 0;
        double real = 0;
        float single = 0;
        void* value = nullptr;
        switch (kind) {
        case Kind::Signed:
            value = &whole;
            break;
        case Kind::Unsigned:
            value = &unsigned_whole;
            break;
        case Kind::Real:
            value = wide ? static_cast<void*>(&real) : static_cast<void*>(&single);
            break;
        case Kind::Text:
            value = suppressed ? nullptr : va_arg(args, char*);
            break;
        }
        // The host reads integers into a long, then they are cut to the program's size.
        if (kind == Kind::Signed || kind == Kind::Unsigned || (kind == Kind::Real && wide))
            piece += 'l';
        if (conversion == '[')
            piece += set;
        else
            piece += conversion;
        piece += "%n";
        const int assigned = read_piece(source, piece, suppressed ? nullptr : value);
        piece.clear();
        if (assigned == InputEnded)
            return stored == 0 && !any_input ? EOF : stored;
        if (assigned < 0 || (!suppressed && assigned == 0))
            return stored;
        any_input = true;
        if (suppressed)
            continue;
        ++stored;
        if (kind == Kind::Signed && size == 'l')
            *va_arg(args, int32_t*) = static_cast<int32_t>(whole);
        else if (kind == Kind::Signed)
            *va_arg(args, int16_t*) = static_cast<int16_t>(whole);
        else if (kind == Kind::Unsigned && size == 'l')
            *va_arg(args, uint32_t*) = static_cast<uint32_t>(unsigned_whole);
        else if (kind == Kind::Unsigned)
            *va_arg(args, uint16_t*) = static_cast<uint16_t>(unsigned_whole);
        else if (kind == Kind::Real && wide)
            *va_arg(args, double*) = real;
        else if (kind == Kind::Real)
            *va_arg(args, float*) = single;
    }
    if (!piece.empty()) {
        piece += "%n";
        read_piece(source, piece, nullptr);  // the text after the last conversion
    }
    return stored;
}

}  // namespace

int16_t vsscanf(const char* text, const char* format, std::va_list args)
{
    Source source{.text = text};
    return static_cast<int16_t>(scan(source, format, args));
}

int16_t sscanf(const char* text, const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    const int16_t stored = dos_library::vsscanf(text, format, args);
    va_end(args);
    return stored;
}

int16_t vfscanf(FILE* stream, const char* format, std::va_list args)
{
    Source source{.stream = stream};
    return static_cast<int16_t>(scan(source, format, args));
}

int16_t fscanf(FILE* stream, const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    const int16_t stored = dos_library::vfscanf(stream, format, args);
    va_end(args);
    return stored;
}

int16_t vscanf(const char* format, std::va_list args)
{
    // DOS's console gave the program a line at a time: one is read, echoed, then scanned.
    char line[256];
    if (dos_library::fgets(line, sizeof line, stdin) == nullptr)
        return EOF;
    return dos_library::vsscanf(line, format, args);
}

int16_t scanf(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    const int16_t stored = dos_library::vscanf(format, args);
    va_end(args);
    return stored;
}

}  // namespace dos_library
