// The C library of a translated DOS C program (orbilo/dos_c.h): printf's family on the DOS
// compilers' argument sizes, the console's side of stdio, the far heap's extra calls and the
// far string functions.

#include "orbilo/dos_c.h"

#include <string>
#include <vector>

#include "machine/machine.h"

namespace dos_library {
namespace {

pc::Machine& machine() { return pc::bound_machine(); }

void append_formatted(std::string& out, const char* directive, auto value)
{
    char piece[512];
    const int length = std::snprintf(piece, sizeof piece, directive, value);
    if (length > 0)
        out.append(piece, static_cast<std::size_t>(std::min<int>(length, sizeof piece - 1)));
}

// A far string, read from emulated memory up to its 0 (or 64 KB, a segment's end).
std::string far_text(far_ptr<char> text)
{
    std::string read;
    for (std::uint32_t i = 0; i < 0x10000; ++i) {
        const char c = text[i];
        if (c == '\0')
            break;
        read += c;
    }
    return read;
}

// One conversion at a time: flags, width and precision as written (a * takes an int), the
// length as the DOS compilers had it (h and none an int, l a 32-bit long, F and N far and near
// pointers), the value read at that size and formatted by the host.
std::string format_dos(const char* format, std::va_list args)
{
    std::string out;
    for (const char* at = format; *at != '\0'; ++at) {
        if (*at != '%') {
            out += *at;
            continue;
        }
        std::string directive = "%";
        ++at;
        while (*at != '\0' && std::strchr("-+ #0", *at) != nullptr)
            directive += *at++;
        for (int part = 0; part < 2; ++part) {
            if (*at == '*') {
                directive += std::to_string(va_arg(args, int));
                ++at;
            } else {
                while (*at >= '0' && *at <= '9')
                    directive += *at++;
            }
            if (part == 0 && *at == '.')
                directive += *at++;
            else
                break;
        }
        bool long_value = false;
        bool far_pointer = false;
        while (*at != '\0' && std::strchr("hlLFN", *at) != nullptr) {
            long_value = long_value || *at == 'l';
            far_pointer = far_pointer || *at == 'F';
            ++at;
        }
        const char conversion = *at;
        if (conversion == '\0')
            break;
        switch (conversion) {
        case 'd':
        case 'i': {
            // An int was widened from 16 bits, a long is the host's int of 32.
            const int value = va_arg(args, int);
            append_formatted(out, (directive + "d").c_str(), long_value ? value : static_cast<int>(static_cast<std::int16_t>(value)));
            break;
        }
        case 'u':
        case 'x':
        case 'X':
        case 'o': {
            const unsigned value = va_arg(args, unsigned);
            append_formatted(out, (directive + conversion).c_str(), long_value ? value : value & 0xFFFFu);
            break;
        }
        case 'c':
            append_formatted(out, (directive + 'c').c_str(), va_arg(args, int));
            break;
        case 's': {
            // A far string arrives as its text (the translation copies it out for the call).
            const char* text = va_arg(args, const char*);
            append_formatted(out, (directive + 's').c_str(), text != nullptr ? text : "(null)");
            break;
        }
        case 'p':
            if (far_pointer) {
                const far_ptr<void> p = far_ptr<void>::from_bits(va_arg(args, unsigned));
                char text[16];
                std::snprintf(text, sizeof text, "%04X:%04X", p.segment(), p.offset());
                out += text;
            } else {
                // A near pointer printed as the offset it would have been.
                const auto value = reinterpret_cast<std::uintptr_t>(va_arg(args, void*));
                char text[8];
                std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value & 0xFFFF));
                out += text;
            }
            break;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
            append_formatted(out, (directive + conversion).c_str(), va_arg(args, double));
            break;
        case 'n':
            *va_arg(args, std::int16_t*) = static_cast<std::int16_t>(out.size());
            break;
        case '%':
            out += '%';
            break;
        default:
            out += directive;
            out += conversion;
            break;
        }
    }
    return out;
}

bool is_console(FILE* stream) { return stream == stdout || stream == stderr; }

// The program's data segment: its static objects from offset 0 up (with their contents, written
// as the program starts), its stack from the top down. One program runs in a process, and its
// layout is as fixed as a DOS executable's.
struct DataSegmentLayout {
    struct Placed {
        std::uint16_t offset;
        std::vector<unsigned char> contents;
    };
    std::vector<Placed> statics;
    std::uint32_t static_top = 0;
    std::uint32_t stack_bottom = 0x10000;
    bool loaded = false;
};

DataSegmentLayout& layout()
{
    static DataSegmentLayout the_layout;
    return the_layout;
}

[[noreturn]] void data_segment_full(std::uint32_t bytes)
{
    std::fprintf(stderr, "dos_c: the program's data segment has no room for %u more bytes (64 KB in all)\n",
                 static_cast<unsigned>(bytes));
    std::exit(1);
}

void write_contents(std::uint16_t offset, const std::vector<unsigned char>& contents)
{
    _fmemcpy(far_ptr<void>(DataSegment, offset), contents.data(), static_cast<std::uint32_t>(contents.size()));
}

}  // namespace

namespace data_segment {

std::uint16_t place_static(const void* contents, std::uint32_t bytes)
{
    DataSegmentLayout& data = layout();
    // Word-aligned, as the DOS compilers placed data.
    const std::uint32_t offset = (data.static_top + 1) & ~1u;
    if (offset + bytes > data.stack_bottom)
        data_segment_full(bytes);
    data.static_top = offset + bytes;
    const auto* from = static_cast<const unsigned char*>(contents);
    data.statics.push_back({static_cast<std::uint16_t>(offset), std::vector<unsigned char>(from, from + bytes)});
    if (data.loaded)
        write_contents(static_cast<std::uint16_t>(offset), data.statics.back().contents);
    return static_cast<std::uint16_t>(offset);
}

std::uint16_t push_local(std::uint32_t bytes)
{
    DataSegmentLayout& data = layout();
    const std::uint32_t offset = (data.stack_bottom - bytes) & ~1u;
    if (bytes > data.stack_bottom || offset < data.static_top)
        data_segment_full(bytes);
    data.stack_bottom = offset;
    return static_cast<std::uint16_t>(offset);
}

void pop_local(std::uint16_t offset, std::uint32_t bytes)
{
    DataSegmentLayout& data = layout();
    // Locals end in the reverse order of their starts, so the top of the stack moves back up.
    data.stack_bottom = (std::uint32_t{offset} + bytes + 1) & ~1u;
}

void load()
{
    DataSegmentLayout& data = layout();
    for (const DataSegmentLayout::Placed& placed : data.statics)
        write_contents(placed.offset, placed.contents);
    data.loaded = true;
}

unsigned char* near_bytes(std::uint16_t offset, std::uint32_t bytes)
{
    if (pc::bound.memory == nullptr)
        pc::no_machine_running();
    unsigned char* host = pc::bound.memory->plain_bytes(pc::linear_address(DataSegment, offset), bytes);
    if (host == nullptr) {
        std::fprintf(stderr, "dos_c: the program's data segment is not plain memory\n");
        std::exit(1);
    }
    return host;
}

}  // namespace data_segment

far_ptr<void> far_of_near(const void* pointer)
{
    if (pointer == nullptr)
        return nullptr;
    const auto base = reinterpret_cast<std::uintptr_t>(data_segment::near_bytes(0, 0x10000));
    const auto at = reinterpret_cast<std::uintptr_t>(pointer);
    if (at < base || at - base >= 0x10000) {
        std::fprintf(stderr, "dos_c: a near pointer made far points to none of the program's objects kept in "
                             "its data segment (only those have a far address)\n");
        std::exit(1);
    }
    return far_ptr<void>(DataSegment, static_cast<std::uint16_t>(at - base));
}

namespace {
// The comparison of the qsort or bsearch under way: the host's take a function of int.
thread_local comparison current_comparison = nullptr;
int compare_as_the_program_does(const void* first, const void* second) { return current_comparison(first, second); }
}  // namespace

void qsort(void* base, size_t count, size_t size, comparison compare)
{
    const comparison outer = current_comparison;  // a comparison may sort too
    current_comparison = compare;
    std::qsort(base, count, size, compare_as_the_program_does);
    current_comparison = outer;
}

void* bsearch(const void* key, const void* base, size_t count, size_t size, comparison compare)
{
    const comparison outer = current_comparison;
    current_comparison = compare;
    void* found = std::bsearch(key, base, count, size, compare_as_the_program_does);
    current_comparison = outer;
    return found;
}

far_ptr<char> far_string(const char* literal)
{
    static std::vector<std::pair<const char*, std::uint16_t>> placed;
    for (const auto& [text, offset] : placed)
        if (text == literal)
            return far_ptr<char>(DataSegment, offset);
    const std::uint16_t offset =
        data_segment::place_static(literal, static_cast<std::uint32_t>(std::strlen(literal) + 1));
    placed.emplace_back(literal, offset);
    return far_ptr<char>(DataSegment, offset);
}

int vprintf(const char* format, std::va_list args)
{
    const std::string text = format_dos(format, args);
    machine().write_console(text);
    return static_cast<int>(text.size());
}

int printf(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    const int length = dos_library::vprintf(format, args);
    va_end(args);
    return length;
}

int vsprintf(char* buffer, const char* format, std::va_list args)
{
    const std::string text = format_dos(format, args);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<int>(text.size());
}

int sprintf(char* buffer, const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    const int length = dos_library::vsprintf(buffer, format, args);
    va_end(args);
    return length;
}

int vfprintf(FILE* stream, const char* format, std::va_list args)
{
    const std::string text = format_dos(format, args);
    if (is_console(stream))
        machine().write_console(text);
    else if (std::fwrite(text.data(), 1, text.size(), stream) != text.size())
        return -1;
    return static_cast<int>(text.size());
}

int fprintf(FILE* stream, const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    const int length = dos_library::vfprintf(stream, format, args);
    va_end(args);
    return length;
}

int cprintf(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    const std::string text = format_dos(format, args);
    va_end(args);
    ::cputs(text.c_str());
    return static_cast<int>(text.size());
}

const char* far_text_argument(far_ptr<char> text)
{
    // A few calls' worth, so that several far strings of one printf stay readable.
    static std::string kept[8];
    static unsigned next = 0;
    std::string& copy = kept[next++ % 8];
    copy = far_text(text);
    return copy.c_str();
}

int puts(const char* text)
{
    machine().write_console(text);
    machine().write_console("\n");
    return 0;
}

int putchar(int c)
{
    const char one = static_cast<char>(c);
    machine().write_console(std::string_view(&one, 1));
    return c & 0xFF;
}

int fputs(const char* text, FILE* stream)
{
    if (is_console(stream)) {
        machine().write_console(text);
        return 0;
    }
    return std::fputs(text, stream);
}

int fputc(int c, FILE* stream)
{
    if (is_console(stream))
        return putchar(c);
    return std::fputc(c, stream);
}

int getchar()
{
    int c = ::getch();
    if (c == '\r')
        c = '\n';
    putchar(c);
    return c;
}

char* gets(char* buffer)
{
    // As DOS's gets, with no length: the line ends at Enter. The caller's buffer is its own.
    int length = 0;
    for (int c = getchar(); c != '\n'; c = getchar())
        buffer[length++] = static_cast<char>(c);
    buffer[length] = '\0';
    return buffer;
}

int fgetc(FILE* stream)
{
    if (stream == stdin)
        return getchar();
    return std::fgetc(stream);
}

char* fgets(char* buffer, int16_t size, FILE* stream)
{
    if (stream != stdin)
        return std::fgets(buffer, size, stream);
    if (size <= 0)
        return nullptr;
    // As DOS's console: the line up to and with its Enter, or size - 1 characters of it.
    int length = 0;
    while (length < size - 1) {
        const int c = getchar();
        buffer[length++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    buffer[length] = '\0';
    return buffer;
}

size_t fread(far_ptr<void> buffer, size_t size, size_t count, FILE* stream)
{
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size) * count);
    const std::size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), size, count, stream);
    _fmemcpy(buffer, bytes.data(), static_cast<std::uint32_t>(got * size));
    return static_cast<size_t>(got);
}

size_t fwrite(far_ptr<void> buffer, size_t size, size_t count, FILE* stream)
{
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size) * count);
    const far_ptr<unsigned char> from(buffer);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = from[static_cast<std::uint32_t>(i)];
    return static_cast<size_t>(bytes.empty() ? 0 : std::fwrite(bytes.data(), size, count, stream));
}

void exit(int status)
{
    REGS regs;
    regs.x.ax = static_cast<std::uint16_t>(0x4C00 | (status & 0xFF));
    intdos(&regs, &regs);
    std::abort();  // INT 21h 4Ch does not come back
}

void abort()
{
    machine().write_console("Abnormal program termination\r\n");
    exit(3);
}

int atexit(void (*)(void)) { return 0; }

void divide_error()
{
    machine().write_console("Divide error\r\n");
    exit(255);
}

}  // namespace dos_library

// A program that stored more near addresses in far memory than a 16-bit word tells apart.
void pc::near_words_full()
{
    dos_library::machine().write_console("Too many near pointers stored in far memory\r\n");
    dos_library::exit(255);
}

namespace dos_library {

char* itoa(int16_t value, char* buffer, int radix)
{
    if (radix == 10)
        std::sprintf(buffer, "%d", value);
    else
        return ltoa(static_cast<int32_t>(static_cast<uint16_t>(value)), buffer, radix);
    return buffer;
}

char* ltoa(int32_t value, char* buffer, int radix)
{
    if (radix < 2 || radix > 36) {
        buffer[0] = '\0';
        return buffer;
    }
    std::uint32_t magnitude = value < 0 && radix == 10 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    char digits[40];
    int length = 0;
    do {
        digits[length++] = "0123456789abcdefghijklmnopqrstuvwxyz"[magnitude % static_cast<unsigned>(radix)];
        magnitude /= static_cast<unsigned>(radix);
    } while (magnitude != 0);
    int at = 0;
    if (value < 0 && radix == 10)
        buffer[at++] = '-';
    while (length > 0)
        buffer[at++] = digits[--length];
    buffer[at] = '\0';
    return buffer;
}

char** environment()
{
    static char comspec[] = "COMSPEC=C:\\COMMAND.COM";
    static char path[] = "PATH=C:\\";
    static char* list[] = {comspec, path, nullptr};
    return list;
}

far_ptr<char>* far_strings(int count, char** strings)
{
    if (count < 0)
        for (count = 0; strings[count] != nullptr; ++count) {
        }
    // Kept for the run: the program keeps pointers into them as long as it likes.
    static std::vector<std::vector<far_ptr<char>>> made;
    std::vector<far_ptr<char>>& list = made.emplace_back();
    for (int i = 0; i < count; ++i)
        list.push_back(far_string(strings[i]));
    list.push_back(far_ptr<char>());
    return list.data();
}

char* getenv(const char* name)
{
    const std::size_t length = std::strlen(name);
    for (char** entry = environment(); *entry != nullptr; ++entry)
        if (std::strncmp(*entry, name, length) == 0 && (*entry)[length] == '=')
            return *entry + length + 1;
    return nullptr;
}

far_ptr<void> farcalloc(uint32_t count, uint32_t size)
{
    const std::uint64_t bytes = std::uint64_t{count} * size;
    if (bytes == 0 || bytes > pc::FarHeapMaxBlock)
        return nullptr;
    const far_ptr<void> block = farmalloc(static_cast<std::uint32_t>(bytes));
    if (block)
        _fmemset(block, 0, static_cast<std::uint32_t>(bytes));
    return block;
}

far_ptr<void> farrealloc(far_ptr<void> block, uint32_t bytes)
{
    if (!block)
        return farmalloc(bytes);
    const std::uint32_t old_bytes = machine().heap().block_bytes(block);
    if (old_bytes == 0)
        return nullptr;  // not a block of the heap: the DOS library's answer to a bad pointer
    const far_ptr<void> moved = farmalloc(bytes);
    if (!moved)
        return nullptr;  // the old block stays, as C's realloc leaves it
    _fmemcpy(moved, block, std::min(old_bytes, bytes));
    farfree(block);
    return moved;
}

uint32_t farcoreleft() { return machine().heap().bytes_free(); }

// The near heap of a small model program: what is left of its 64 KB data segment. The
// program's own data is host memory here, so this is the segment less its stack.
uint16_t coreleft() { return 0xF000; }

void* memcpy(void* destination, far_ptr<void> source, size_t count)
{
    const far_ptr<unsigned char> from(source);
    auto* to = static_cast<unsigned char*>(destination);
    for (std::uint32_t i = 0; i < count; ++i)
        to[i] = from[i];
    return destination;
}

char* strupr(char* text)
{
    for (char* c = text; *c != '\0'; ++c)
        *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    return text;
}

char* strlwr(char* text)
{
    for (char* c = text; *c != '\0'; ++c)
        *c = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    return text;
}

size_t _fstrlen(far_ptr<char> text)
{
    std::uint32_t length = 0;
    while (length < 0xFFFF && text[length] != '\0')
        ++length;
    return static_cast<size_t>(length);
}

far_ptr<char> _fstrcpy(far_ptr<char> destination, far_ptr<char> source)
{
    std::uint32_t i = 0;
    do {
        destination[i] = static_cast<char>(source[i]);
    } while (source[i++] != '\0' && i < 0x10000);
    return destination;
}

far_ptr<char> _fstrcpy(far_ptr<char> destination, const char* source)
{
    _fmemcpy(destination, source, static_cast<std::uint32_t>(std::strlen(source) + 1));
    return destination;
}

far_ptr<char> _fstrncpy(far_ptr<char> destination, far_ptr<char> source, size_t count)
{
    bool ended = false;
    for (std::uint32_t i = 0; i < count; ++i) {
        const char c = ended ? '\0' : static_cast<char>(source[i]);
        ended = ended || c == '\0';
        destination[i] = c;
    }
    return destination;
}

far_ptr<char> _fstrcat(far_ptr<char> destination, far_ptr<char> source)
{
    _fstrcpy(destination + _fstrlen(destination), source);
    return destination;
}

far_ptr<char> _fstrcat(far_ptr<char> destination, const char* source)
{
    _fstrcpy(destination + _fstrlen(destination), source);
    return destination;
}

int16_t _fstrcmp(far_ptr<char> first, far_ptr<char> second)
{
    for (std::uint32_t i = 0; i < 0x10000; ++i) {
        const auto a = static_cast<unsigned char>(static_cast<char>(first[i]));
        const auto b = static_cast<unsigned char>(static_cast<char>(second[i]));
        if (a != b)
            return a < b ? -1 : 1;
        if (a == 0)
            return 0;
    }
    return 0;
}

int16_t _fstrcmp(far_ptr<char> first, const char* second)
{
    for (std::uint32_t i = 0; i < 0x10000; ++i) {
        const auto a = static_cast<unsigned char>(static_cast<char>(first[i]));
        const auto b = static_cast<unsigned char>(second[i]);
        if (a != b)
            return a < b ? -1 : 1;
        if (a == 0)
            return 0;
    }
    return 0;
}

far_ptr<char> _fstrchr(far_ptr<char> text, int c)
{
    for (std::uint32_t i = 0; i < 0x10000; ++i) {
        const char here = text[i];
        if (here == static_cast<char>(c))
            return text + i;
        if (here == '\0')
            return nullptr;
    }
    return nullptr;
}

// The machine's clock (pc_services.h): its date and time of day, and BIOS ticks since the
// program started, as the DOS libraries counted clock().
time_t time(time_t* now)
{
    const auto value = static_cast<time_t>(dos_time(nullptr));
    if (now != nullptr)
        *now = value;
    return value;
}

clock_t clock() { return static_cast<clock_t>(dos_clock()); }

tm* gmtime(const time_t* seconds)
{
    static tm fields;
    const DosCalendarTime t = dos_calendar_time(*seconds);
    fields = {int16_t(t.second),       int16_t(t.minute),  int16_t(t.hour),    int16_t(t.day), int16_t(t.month - 1),
              int16_t(t.year - 1900), int16_t(t.weekday), int16_t(t.yearday), 0};
    return &fields;
}

time_t mktime(tm* fields)
{
    const std::int64_t seconds = dos_seconds_since_1970(fields->tm_year + 1900, fields->tm_mon, fields->tm_mday,
                                                         fields->tm_hour, fields->tm_min, fields->tm_sec);
    if (seconds < 0 || seconds > INT32_MAX)
        return -1;
    const auto value = static_cast<time_t>(seconds);
    *fields = *gmtime(&value);
    return value;
}

char* asctime(const tm* fields)
{
    static char text[64];
    static const char days[] = "SunMonTueWedThuFriSat";
    static const char months[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    const int day = (fields->tm_wday % 7 + 7) % 7;
    const int month = (fields->tm_mon % 12 + 12) % 12;
    std::snprintf(text, sizeof text, "%.3s %.3s%3d %02d:%02d:%02d %d\n", days + 3 * day, months + 3 * month,
                  fields->tm_mday, fields->tm_hour, fields->tm_min, fields->tm_sec, fields->tm_year + 1900);
    return text;
}

size_t strftime(char* buffer, size_t size, const char* format, const tm* fields)
{
    // The host's formatting, in the C locale, with the zone named as time() counts it.
    std::tm host{};
    host.tm_sec = fields->tm_sec, host.tm_min = fields->tm_min, host.tm_hour = fields->tm_hour;
    host.tm_mday = fields->tm_mday, host.tm_mon = fields->tm_mon, host.tm_year = fields->tm_year;
    host.tm_wday = fields->tm_wday, host.tm_yday = fields->tm_yday, host.tm_isdst = 0;
    host.tm_gmtoff = 0;
    host.tm_zone = "GMT";
    return static_cast<size_t>(std::strftime(buffer, size, format, &host));
}

}  // namespace dos_library
