#pragma once
// The C library of a DOS C program that orbilo-cc translated, as namespace dos_library. The
// translation spells the program's int as int16_t and its long as int32_t, so the functions here
// take and give those widths, and printf's conversions read the arguments as the DOS compilers
// passed them: %d, %u, %x an int (16 bits, widened), %ld, %lu, %lx a long of 32 bits, %Fs and %Fp
// a far pointer (which the translation passes as its 32 bits, segment high, for %Fp, and as its
// text for %s and %Fs). What the program prints (printf, puts, putchar, and fprintf to stdout or
// stderr, both the PC's screen under DOS) goes to the emulated console, whose text reaches the
// host's standard output as cprintf's does.
//
// A hand port does not need this header: it calls the seam's functions (dos.h) directly.

#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

#include <strings.h>

#include "dos.h"
#include "dos_arithmetic.h"
#include "pc_services.h"

namespace dos_library {

using pc::far_ptr;
using pc::huge_ptr;
using std::int16_t;
using std::int32_t;
using std::int64_t;
using std::uint16_t;
using std::uint32_t;
using std::uint64_t;
using size_t = std::uint16_t;  // the DOS compilers' size_t
using ptrdiff_t = std::int16_t;
using time_t = std::int32_t;
using clock_t = std::int32_t;
using ::FILE;
using ::REGS;
using ::SREGS;
using ::WORDREGS;
using ::BYTEREGS;

// ---- the console: stdio as a DOS program saw it
[[gnu::format(printf, 1, 0)]] int vprintf(const char* format, std::va_list args);
int printf(const char* format, ...);
int vsprintf(char* buffer, const char* format, std::va_list args);
int sprintf(char* buffer, const char* format, ...);
int vfprintf(FILE* stream, const char* format, std::va_list args);
int fprintf(FILE* stream, const char* format, ...);
int puts(const char* text);
int putchar(int c);
int fputs(const char* text, FILE* stream);
int fputc(int c, FILE* stream);
inline int putc(int c, FILE* stream) { return dos_library::fputc(c, stream); }
// A key read from the keyboard and echoed, Enter giving '\n'.
int getchar();
inline int getche()
{
    return getchar();
}
char* gets(char* buffer);

// Host files, read and written through far pointers as the compact and large models did, and
// found by their DOS names: "DATA\\LEVEL1.MAP" and "C:PIC.RAW" reach data/level1.map and pic.raw,
// whatever their case (dos_file_names.cpp).
std::string host_path_of_dos_name(const char* name);
FILE* fopen(const char* name, const char* mode);
int16_t remove(const char* name);
inline int16_t unlink(const char* name) { return remove(name); }
int16_t rename(const char* from, const char* to);
int16_t access(const char* name, int16_t mode);
using ::clearerr;
using ::fclose;
using ::feof;
using ::ferror;
using ::fflush;
// The keyboard is the program's standard input, as DOS's console was: read from stdin, these
// take the PC's keys, echoed; from a file, the host's file.
int fgetc(FILE* stream);
inline int getc(FILE* stream) { return dos_library::fgetc(stream); }
char* fgets(char* buffer, int16_t size, FILE* stream);
using ::rewind;
using ::ungetc;
// scanf's family, storing at the DOS sizes (dos_scanf.cpp).
int16_t vsscanf(const char* text, const char* format, std::va_list args);
int16_t sscanf(const char* text, const char* format, ...);
int16_t vfscanf(FILE* stream, const char* format, std::va_list args);
int16_t fscanf(FILE* stream, const char* format, ...);
int16_t vscanf(const char* format, std::va_list args);  // one line of the keyboard
int16_t scanf(const char* format, ...);
inline int fseek(FILE* stream, int32_t offset, int origin) { return std::fseek(stream, offset, origin); }
inline int32_t ftell(FILE* stream) { return static_cast<int32_t>(std::ftell(stream)); }
inline size_t fread(void* buffer, size_t size, size_t count, FILE* stream)
{
    return static_cast<size_t>(std::fread(buffer, size, count, stream));
}
inline size_t fwrite(const void* buffer, size_t size, size_t count, FILE* stream)
{
    return static_cast<size_t>(std::fwrite(buffer, size, count, stream));
}
size_t fread(far_ptr<void> buffer, size_t size, size_t count, FILE* stream);
size_t fwrite(far_ptr<void> buffer, size_t size, size_t count, FILE* stream);

// ---- stdlib
using ::free;
inline void* malloc(size_t bytes) { return std::malloc(bytes); }
inline void* calloc(size_t count, size_t size) { return std::calloc(count, size); }
inline void* realloc(void* block, size_t bytes) { return std::realloc(block, bytes); }
// Ends the program through DOS (INT 21h function 4Ch), status in AL: the process's exit status.
[[noreturn]] void exit(int status);
[[noreturn]] void abort();
int atexit(void (*function)(void));
inline int16_t rand() { return static_cast<int16_t>(dos_rand()); }
inline void srand(uint16_t seed) { dos_srand(seed); }
inline int16_t random(int16_t n) { return static_cast<int16_t>(dos_random(n)); }
inline void randomize() { dos_randomize(); }
inline int16_t atoi(const char* text) { return static_cast<int16_t>(std::atoi(text)); }
inline int32_t atol(const char* text) { return static_cast<int32_t>(std::atol(text)); }
inline int32_t strtol(const char* text, char** end, int base) { return static_cast<int32_t>(std::strtol(text, end, base)); }
inline int16_t abs(int16_t value) { return static_cast<int16_t>(value < 0 ? -value : value); }
inline int32_t labs(int32_t value) { return value < 0 ? -value : value; }
char* itoa(int16_t value, char* buffer, int radix);
char* ltoa(int32_t value, char* buffer, int radix);
// The environment of a DOS program of its own, the same on every host.
char* getenv(const char* name);
char** environment();
// The same strings in far memory (the data segment), for a program of the compact, large or huge
// model, whose char * is far: count of them, or up to the null one when count is negative.
far_ptr<char>* far_strings(int count, char** strings);
inline int system(const char*) { return -1; }
// qsort and bsearch with the program's comparison, which gives a DOS int.
using comparison = int16_t (*)(const void*, const void*);
void qsort(void* base, size_t count, size_t size, comparison compare);
void* bsearch(const void* key, const void* base, size_t count, size_t size, comparison compare);

// ---- the far heap and the near heap's report
using ::farfree;
using ::farmalloc;
far_ptr<void> farcalloc(uint32_t count, uint32_t size);
far_ptr<void> farrealloc(far_ptr<void> block, uint32_t bytes);
uint32_t farcoreleft();
uint16_t coreleft();
inline far_ptr<void> _fmalloc(size_t bytes) { return farmalloc(bytes); }
inline void _ffree(far_ptr<void> block) { farfree(block); }

// ---- memory and strings, near and far
using ::_fmemcmp;
using ::_fmemcpy;
using ::_fmemmove;
using ::_fmemset;
using ::movedata;
inline void* memcpy(void* destination, const void* source, size_t count) { return std::memcpy(destination, source, count); }
inline void* memmove(void* destination, const void* source, size_t count) { return std::memmove(destination, source, count); }
inline void* memset(void* destination, int value, size_t count) { return std::memset(destination, value, count); }
inline int16_t memcmp(const void* first, const void* second, size_t count)
{
    return static_cast<int16_t>(std::memcmp(first, second, count));
}
// On far pointers, as a compact or large model program called them.
inline far_ptr<void> memcpy(far_ptr<void> destination, far_ptr<void> source, size_t count)
{
    _fmemcpy(destination, source, count);
    return destination;
}
inline far_ptr<void> memcpy(far_ptr<void> destination, const void* source, size_t count)
{
    _fmemcpy(destination, source, count);
    return destination;
}
void* memcpy(void* destination, far_ptr<void> source, size_t count);
inline far_ptr<void> memmove(far_ptr<void> destination, far_ptr<void> source, size_t count)
{
    _fmemmove(destination, source, count);
    return destination;
}
inline far_ptr<void> memset(far_ptr<void> destination, int value, size_t count)
{
    _fmemset(destination, value, count);
    return destination;
}
inline int16_t memcmp(far_ptr<void> first, far_ptr<void> second, size_t count)
{
    return static_cast<int16_t>(_fmemcmp(first, second, count));
}
inline size_t strlen(const char* text) { return static_cast<size_t>(std::strlen(text)); }
using ::strcat;
using ::strchr;
using ::strcmp;
using ::strcpy;
using ::strncat;
using ::strncmp;
using ::strncpy;
using ::strrchr;
using ::strstr;
inline int16_t stricmp(const char* first, const char* second) { return static_cast<int16_t>(::strcasecmp(first, second)); }
inline int16_t strcmpi(const char* first, const char* second) { return stricmp(first, second); }
char* strupr(char* text);
char* strlwr(char* text);
inline char* strdup(const char* text) { return ::strdup(text); }
size_t _fstrlen(far_ptr<char> text);
far_ptr<char> _fstrcpy(far_ptr<char> destination, far_ptr<char> source);
far_ptr<char> _fstrcpy(far_ptr<char> destination, const char* source);
far_ptr<char> _fstrncpy(far_ptr<char> destination, far_ptr<char> source, size_t count);
far_ptr<char> _fstrcat(far_ptr<char> destination, far_ptr<char> source);
far_ptr<char> _fstrcat(far_ptr<char> destination, const char* source);
int16_t _fstrcmp(far_ptr<char> first, far_ptr<char> second);
int16_t _fstrcmp(far_ptr<char> first, const char* second);
far_ptr<char> _fstrchr(far_ptr<char> text, int c);
// Where the memory model makes char * far, strcpy and strcat write far text.
inline far_ptr<char> strcpy(far_ptr<char> destination, const char* source) { return _fstrcpy(destination, source); }
inline far_ptr<char> strcpy(far_ptr<char> destination, far_ptr<char> source) { return _fstrcpy(destination, source); }
inline far_ptr<char> strcat(far_ptr<char> destination, const char* source) { return _fstrcat(destination, source); }
inline far_ptr<char> strcat(far_ptr<char> destination, far_ptr<char> source) { return _fstrcat(destination, source); }

// ---- the PC: ports, interrupts, far pointers, the console's keys
// cprintf with the DOS compilers' argument sizes, as printf.
int cprintf(const char* format, ...);
// A far string handed to printf's %s or %Fs: its text, copied out of emulated memory for the
// length of the call (the last few such copies are kept).
const char* far_text_argument(far_ptr<char> text);
template <typename T>
const char* far_text_argument(far_ptr<T> text)
{
    return far_text_argument(far_ptr<char>(text));
}
using ::cputs;
using ::clrscr;
using ::delay;
using ::disable;
using ::enable;
using ::_disable;
using ::_enable;
using ::getch;
using ::gotoxy;
using ::inp;
using ::inport;
using ::inportb;
using ::inpw;
using ::int86;
using ::int86x;
using ::intdos;
using ::intdosx;
using ::kbhit;
using ::nosound;
using ::outport;
using ::outportb;
using ::putch;
using ::segread;
using ::sound;
using ::wherex;
using ::wherey;
inline uint16_t outp(uint16_t port, uint8_t value)
{
    ::outp(port, value);
    return value;
}
inline uint16_t outpw(uint16_t port, uint16_t value)
{
    ::outpw(port, value);
    return value;
}
using handler = void (*)();
inline handler getvect(int number) { return ::getvect(number); }
inline void setvect(int number, handler h) { ::setvect(number, h); }
inline handler _dos_getvect(unsigned number) { return ::getvect(static_cast<int>(number)); }
inline void _dos_setvect(unsigned number, handler h) { ::setvect(static_cast<int>(number), h); }
// Goes on to the handler that was there before; the translation returns from the caller after it.
inline void _chain_intr(handler h)
{
    if (h != nullptr)
        h();
}
inline far_ptr<void> MK_FP(uint16_t segment, uint16_t offset) { return far_ptr<void>(segment, offset); }
template <typename T>
uint16_t FP_SEG(far_ptr<T> p)
{
    return p.segment();
}
template <typename T>
uint16_t FP_OFF(far_ptr<T> p)
{
    return p.offset();
}
template <typename T>
uint16_t FP_SEG(huge_ptr<T> p)
{
    return p.segment();
}
template <typename T>
uint16_t FP_OFF(huge_ptr<T> p)
{
    return p.offset();
}

// ---- the program's data segment
// An object of the program whose address it makes far (a palette handed to INT 10h at ES:DX, a
// $-terminated string for INT 21h function 09h at DS:DX, a buffer cast to a far pointer) is kept
// in the program's own data segment in emulated memory, at the segment segread gives for DS and
// SS: a static object from the bottom up, laid out as the program starts; a local one on the
// program's stack there, from the top down, for as long as its block runs. So the far address,
// or the offset in DS, means what it meant under DOS.
constexpr std::uint16_t DataSegment = 0x1000;  // DS = SS of a small model program, as segread gives them
enum class storage { data_segment, stack };
namespace data_segment {
// An offset for bytes, a static object's (with its first contents, written when the program
// starts, or at once once it has) or a local's; the program ends with a message when the 64 KB
// are full.
std::uint16_t place_static(const void* contents, std::uint32_t bytes);
std::uint16_t push_local(std::uint32_t bytes);
void pop_local(std::uint16_t offset, std::uint32_t bytes);
// Writes every static object's contents; the start-up calls it before main.
void load();
// The host bytes of a kept object, for the program's near pointers to it; the program ends with
// a message when no machine runs.
unsigned char* near_bytes(std::uint16_t offset, std::uint32_t bytes);
}  // namespace data_segment

template <typename T>
struct far_element {
    using type = T;
    static constexpr std::uint32_t count = 1;
};
template <typename T, std::size_t N>
struct far_element<T[N]> {
    using type = typename far_element<T>::type;
    static constexpr std::uint32_t count = static_cast<std::uint32_t>(N) * far_element<T>::count;
};

template <typename T>
class far_object {
public:
    using element = typename far_element<T>::type;
    static constexpr std::uint32_t bytes = far_element<T>::count * pc::dos_size_of<element>();

    explicit far_object(storage where) : far_object(where, nullptr) {}
    far_object(storage where, const T& contents) : far_object(where, static_cast<const void*>(&contents)) {}
    far_object(const far_object&) = delete;
    far_object& operator=(const far_object&) = delete;
    ~far_object()
    {
        if (where_ == storage::stack)
            data_segment::pop_local(offset_, bytes);
    }

    far_ptr<element> far() const { return far_ptr<element>(DataSegment, offset_); }
    // The same bytes as a near pointer (char elements, whose host layout is the DOS one and
    // whose stores alias the emulated memory's): a buffer the program fills near and copies far.
    // Its bytes for the library's memory functions (memset, memcpy, fread), whatever its elements.
    void* near_memory() const { return data_segment::near_bytes(offset_, bytes); }
    // (Of an array, a pointer to its first element, a row for an array of arrays.)
    std::remove_extent_t<T>* near() const requires(sizeof(element) == 1)
    {
        return reinterpret_cast<std::remove_extent_t<T>*>(data_segment::near_bytes(offset_, bytes));
    }

    // Indexing as the array was indexed: an element, or for an array of arrays, a row.
    template <typename N>
    auto operator[](N i) const
    {
        if constexpr (std::is_array_v<std::remove_extent_t<T>>) {
            constexpr std::uint32_t row = far_element<std::remove_extent_t<T>>::count;
            return far() + static_cast<std::int32_t>(i) * static_cast<std::int32_t>(row);
        } else {
            return far()[i];
        }
    }
    // A scalar reads and writes as itself.
    operator element() const requires(!std::is_array_v<T>) { return *far(); }
    far_object& operator=(element value) requires(!std::is_array_v<T>)
    {
        *far() = value;
        return *this;
    }
    template <typename V>
    far_object& operator+=(V v) requires(!std::is_array_v<T>)
    {
        *far() += v;
        return *this;
    }
    template <typename V>
    far_object& operator-=(V v) requires(!std::is_array_v<T>)
    {
        *far() -= v;
        return *this;
    }
    element operator++(int) requires(!std::is_array_v<T>) { return (*far())++; }
    element operator--(int) requires(!std::is_array_v<T>) { return (*far())--; }
    far_object& operator++() requires(!std::is_array_v<T>)
    {
        ++*far();
        return *this;
    }
    far_object& operator--() requires(!std::is_array_v<T>)
    {
        --*far();
        return *this;
    }

private:
    far_object(storage where, const void* contents) : where_(where)
    {
        if (where == storage::data_segment) {
            // The contents as the DOS compiler laid them out: each element at its DOS width.
            unsigned char laid_out[bytes > 0 ? bytes : 1] = {};
            if (contents != nullptr) {
                const auto* values = static_cast<const element*>(contents);
                for (std::uint32_t i = 0; i < far_element<T>::count; ++i)
                    for (unsigned b = 0; b < pc::dos_size_of<element>(); ++b)
                        laid_out[i * pc::dos_size_of<element>() + b] =
                            static_cast<unsigned char>(static_cast<std::uint64_t>(values[i]) >> (8 * b));
            }
            offset_ = data_segment::place_static(laid_out, bytes);
        } else {
            offset_ = data_segment::push_local(bytes);
            if (contents != nullptr) {
                const auto* values = static_cast<const element*>(contents);
                for (std::uint32_t i = 0; i < far_element<T>::count; ++i)
                    far()[i] = values[i];
            }
        }
    }

    storage where_;
    std::uint16_t offset_ = 0;
};

// A string literal made far: placed in the data segment once, as the compiler placed it.
far_ptr<char> far_string(const char* literal);
// A near pointer's value made far (a parameter, a pointer into a buffer): the far address of the
// kept object it points into, in the data segment; null stays null. Near data not kept there has
// no far address, and the program ends with a message.
far_ptr<void> far_of_near(const void* pointer);

// An integer divisor: zero ends the program as the 8086's divide error did under DOS, with its
// message on the screen (and exit status 255), instead of the host's signal.
[[noreturn]] void divide_error();
template <typename T>
T divisor(T value)
{
    if (value == 0)
        divide_error();
    return value;
}

// A turn of the machine, taken by a loop that only waits for a handler to change a variable:
// the interrupts due come in, and the clock moves on by a millisecond.
inline void machine_turn() { ::delay(1); }
// Every loop of the program counts its rounds here; each 16384th takes a turn. A loop of the
// program's own arithmetic costs time on a real PC, and lets the interrupts in; on the emulated
// PC, whose clock moves only at the program's calls into it, a loop that polls only its own
// variables (a flag under _disable/_enable, say) would otherwise never see its handler run. A
// loop whose calls into the machine move the clock (a retrace poll) takes its turns there: a
// millisecond added to it would skip past what it polls for.
inline std::uint32_t loop_rounds = 0;
inline int loop_turn()
{
    if ((++loop_rounds & 0x3FFF) == 0)
        ::loop_turn_now();
    return 0;
}

// ---- the services: text attributes and windows, the BIOS keyboard and clock, memory by segment
// and offset, every register (pc_services.h), under the DOS compilers' names
enum COLORS { BLACK, BLUE, GREEN, CYAN, RED, MAGENTA, BROWN, LIGHTGRAY,
              DARKGRAY, LIGHTBLUE, LIGHTGREEN, LIGHTCYAN, LIGHTRED, LIGHTMAGENTA, YELLOW, WHITE };
enum text_modes { LASTMODE = -1, BW40 = 0, C40 = 1, BW80 = 2, C80 = 3, MONO = 7, C4350 = 64 };
struct text_info {
    uint8_t winleft, wintop, winright, winbottom;
    uint8_t attribute, normattr;
    uint8_t currmode;
    uint8_t screenheight, screenwidth;
    uint8_t curx, cury;
};
inline void textattr(int attribute) { dos_textattr(attribute); }
inline void textcolor(int color) { dos_textattr((dos_gettextattr() & 0x70) | (color & 0x8F)); }
inline void textbackground(int color) { dos_textattr((dos_gettextattr() & 0x8F) | ((color & 0x07) << 4)); }
inline void highvideo() { dos_textattr(dos_gettextattr() | 0x08); }
inline void lowvideo() { dos_textattr(dos_gettextattr() & ~0x08); }
inline void normvideo() { dos_textattr(0x07); }
inline void window(int left, int top, int right, int bottom) { dos_window(left, top, right, bottom); }
inline void clreol() { dos_clreol(); }
inline void delline() { dos_delline(); }
inline void insline() { dos_insline(); }
inline void _setcursortype(int type) { dos_set_cursor_shape(type == 0 ? 0x20 : type == 1 ? 0x00 : 0x06, 0x07); }
inline void gettextinfo(text_info* info)
{
    int left, top, right, bottom;
    dos_window_of(left, top, right, bottom);
    *info = {uint8_t(left), uint8_t(top), uint8_t(right), uint8_t(bottom), uint8_t(dos_gettextattr()), 0x07, C80, 25, 80,
             uint8_t(::wherex()), uint8_t(::wherey())};
}
inline void textmode(int)
{
    REGS regs;
    regs.h.ah = 0x00, regs.h.al = 0x03;
    ::int86(0x10, &regs, &regs);
    dos_window(1, 1, 80, 25);
    dos_textattr(0x07);
}
inline int16_t gettext(int left, int top, int right, int bottom, void* cells) { return dos_gettext(left, top, right, bottom, cells) ? 1 : 0; }
inline int16_t puttext(int left, int top, int right, int bottom, void* cells) { return dos_puttext(left, top, right, bottom, cells) ? 1 : 0; }
inline int16_t ungetch(int c) { return static_cast<int16_t>(dos_ungetch(c)); }
inline int16_t bioskey(int cmd) { return static_cast<int16_t>(dos_bioskey(cmd)); }
inline int32_t biostime(int cmd, int32_t ticks)
{
    if (cmd == 1) {
        dos_set_biostime_ticks(ticks);
        return ticks;
    }
    return static_cast<int32_t>(dos_biostime_ticks());
}
inline uint16_t _bios_keybrd(unsigned service) { return static_cast<uint16_t>(dos_bioskey(static_cast<int>(service))); }
inline int16_t peek(unsigned segment, unsigned offset) { return static_cast<int16_t>(dos_peek(uint16_t(segment), uint16_t(offset))); }
inline char peekb(unsigned segment, unsigned offset) { return dos_peekb(uint16_t(segment), uint16_t(offset)); }
inline void poke(unsigned segment, unsigned offset, int value) { dos_poke(uint16_t(segment), uint16_t(offset), value); }
inline void pokeb(unsigned segment, unsigned offset, char value) { dos_pokeb(uint16_t(segment), uint16_t(offset), value); }
struct date {
    int16_t da_year;
    char da_day;
    char da_mon;
};
struct time {
    uint8_t ti_min, ti_hour, ti_hund, ti_sec;
};
inline void getdate(date* d)
{
    const DosDateTime now = dos_now();
    *d = {int16_t(now.year), char(now.day), char(now.month)};
}
inline void gettime(struct time* t)
{
    const DosDateTime now = dos_now();
    *t = {uint8_t(now.minute), uint8_t(now.hour), uint8_t(now.hundredths), uint8_t(now.second)};
}
// Setting them (INT 21h 2Bh, 2Dh): a date or time DOS refuses leaves the clock as it was.
inline void setdate(date* d) { dos_set_date(d->da_year, d->da_mon, d->da_day); }
inline void settime(struct time* t) { dos_set_time(t->ti_hour, t->ti_min, t->ti_sec, t->ti_hund); }
struct dosdate_t {
    uint8_t day, month;
    uint16_t year;
    uint8_t dayofweek;
};
struct dostime_t {
    uint8_t hour, minute, second, hsecond;
};
inline void _dos_getdate(dosdate_t* d)
{
    const DosDateTime now = dos_now();
    *d = {uint8_t(now.day), uint8_t(now.month), uint16_t(now.year), uint8_t(now.weekday)};
}
inline void _dos_gettime(dostime_t* t)
{
    const DosDateTime now = dos_now();
    *t = {uint8_t(now.hour), uint8_t(now.minute), uint8_t(now.second), uint8_t(now.hundredths)};
}
// 0 when DOS took it, else EINVAL (22), as the DOS library's errno names it.
inline uint16_t _dos_setdate(dosdate_t* d) { return dos_set_date(d->year, d->month, d->day) ? 0 : 22; }
inline uint16_t _dos_settime(dostime_t* t) { return dos_set_time(t->hour, t->minute, t->second, t->hsecond) ? 0 : 22; }
using ::REGPACK;
inline void intr(int number, REGPACK* registers) { dos_intr(number, registers); }
inline void geninterrupt(int number) { dos_geninterrupt(number); }
// DOS's memory blocks under both families' names (INT 21h 48h, 49h, 4Ah, in paragraphs).
// Borland's allocmem and setblock give -1 when DOS did it, else the most DOS had; freemem 0, or
// -1 for no block. Microsoft's give 0 or DOS's error code, and the most DOS had through the
// pointer when it had too little. The pointers may be near or far.
template <class Out>
int16_t allocmem(unsigned paragraphs, Out segment)
{
    unsigned got = 0, largest = 0;
    if (dos_allocate_memory(uint16_t(paragraphs), got, largest) != 0)
        return int16_t(largest);
    *segment = uint16_t(got);
    return -1;
}
inline int16_t freemem(unsigned segment) { return dos_free_memory(uint16_t(segment)) == 0 ? 0 : -1; }
inline int16_t setblock(unsigned segment, unsigned paragraphs)
{
    unsigned largest = 0;
    return dos_resize_memory(uint16_t(segment), uint16_t(paragraphs), largest) == 0 ? -1 : int16_t(largest);
}
template <class Out>
uint16_t _dos_allocmem(unsigned paragraphs, Out segment)
{
    unsigned got = 0, largest = 0;
    const unsigned error = dos_allocate_memory(uint16_t(paragraphs), got, largest);
    *segment = uint16_t(error == 0 ? got : largest);
    return uint16_t(error);
}
inline uint16_t _dos_freemem(unsigned segment) { return uint16_t(dos_free_memory(uint16_t(segment))); }
template <class Out>
uint16_t _dos_setblock(unsigned paragraphs, unsigned segment, Out largest)
{
    unsigned most = 0;
    const unsigned error = dos_resize_memory(uint16_t(segment), uint16_t(paragraphs), most);
    if (error != 0)
        *largest = uint16_t(most);
    return uint16_t(error);
}
inline int16_t bdos(int function, unsigned dx, unsigned al) { return int16_t(dos_bdos(function, uint16_t(dx), uint8_t(al))); }

// The pseudo-registers (`_AX = 0x0013; geninterrupt(0x10);`): the CPU's registers between calls,
// read and written where the program names them.
template <typename T, T& (*Where)()>
struct pseudo_register {
    operator T() const { return Where(); }
    pseudo_register& operator=(T value)
    {
        Where() = value;
        return *this;
    }
    pseudo_register& operator=(const pseudo_register& other)
    {
        Where() = other;
        return *this;
    }
    template <typename V>
    pseudo_register& operator|=(V value)
    {
        Where() = static_cast<T>(Where() | value);
        return *this;
    }
    template <typename V>
    pseudo_register& operator&=(V value)
    {
        Where() = static_cast<T>(Where() & value);
        return *this;
    }
};
inline pc::WORDREGS& word_registers() { return dos_cpu_registers().x; }
inline pc::BYTEREGS& byte_registers() { return dos_cpu_registers().h; }
// One register of a register file: member_of<&pc::WORDREGS::ax, word_registers>.
template <auto Member, auto File>
auto& member_of()
{
    return File().*Member;
}
inline pseudo_register<std::uint16_t, member_of<&pc::WORDREGS::ax, word_registers>> _AX;
inline pseudo_register<std::uint16_t, member_of<&pc::WORDREGS::bx, word_registers>> _BX;
inline pseudo_register<std::uint16_t, member_of<&pc::WORDREGS::cx, word_registers>> _CX;
inline pseudo_register<std::uint16_t, member_of<&pc::WORDREGS::dx, word_registers>> _DX;
inline pseudo_register<std::uint16_t, member_of<&pc::WORDREGS::si, word_registers>> _SI;
inline pseudo_register<std::uint16_t, member_of<&pc::WORDREGS::di, word_registers>> _DI;
inline pseudo_register<std::uint16_t, dos_cpu_bp> _BP;
inline pseudo_register<std::uint16_t, dos_cpu_flags> _FLAGS;
inline pseudo_register<std::uint16_t, member_of<&pc::SREGS::ds, dos_cpu_segments>> _DS;
inline pseudo_register<std::uint16_t, member_of<&pc::SREGS::es, dos_cpu_segments>> _ES;
inline pseudo_register<std::uint8_t, member_of<&pc::BYTEREGS::al, byte_registers>> _AL;
inline pseudo_register<std::uint8_t, member_of<&pc::BYTEREGS::ah, byte_registers>> _AH;
inline pseudo_register<std::uint8_t, member_of<&pc::BYTEREGS::bl, byte_registers>> _BL;
inline pseudo_register<std::uint8_t, member_of<&pc::BYTEREGS::bh, byte_registers>> _BH;
inline pseudo_register<std::uint8_t, member_of<&pc::BYTEREGS::cl, byte_registers>> _CL;
inline pseudo_register<std::uint8_t, member_of<&pc::BYTEREGS::ch, byte_registers>> _CH;
inline pseudo_register<std::uint8_t, member_of<&pc::BYTEREGS::dl, byte_registers>> _DL;
inline pseudo_register<std::uint8_t, member_of<&pc::BYTEREGS::dh, byte_registers>> _DH;

// ---- math, ctype, time
using std::atan;
using std::atan2;
using std::ceil;
using std::cos;
using std::exp;
using std::fabs;
using std::floor;
using std::fmod;
using std::log;
using std::pow;
using std::sin;
using std::sqrt;
using std::tan;
inline int16_t isalpha(int c) { return std::isalpha(c & 0xFF) ? 1 : 0; }
inline int16_t isdigit(int c) { return std::isdigit(c & 0xFF) ? 1 : 0; }
inline int16_t isalnum(int c) { return std::isalnum(c & 0xFF) ? 1 : 0; }
inline int16_t isspace(int c) { return std::isspace(c & 0xFF) ? 1 : 0; }
inline int16_t isupper(int c) { return std::isupper(c & 0xFF) ? 1 : 0; }
inline int16_t islower(int c) { return std::islower(c & 0xFF) ? 1 : 0; }
inline int16_t isprint(int c) { return std::isprint(c & 0xFF) ? 1 : 0; }
inline int16_t toupper(int c) { return static_cast<int16_t>(std::toupper(c & 0xFF)); }
inline int16_t tolower(int c) { return static_cast<int16_t>(std::tolower(c & 0xFF)); }
// The emulated machine's time: seconds since 1970 of its date and time of day (--start-time),
// and clock() in BIOS ticks since the program started, so a headless run repeats exactly.
time_t time(time_t* now);
clock_t clock();
// Borland's: DOS's date and time set from seconds since 1970, counted as time() counts them.
inline int16_t stime(time_t* seconds) { return dos_set_time_since_1970(*seconds) ? 0 : -1; }
// struct tm and its calls on the same clock. time() counts the machine's date and time as
// universal time and no time zone is set, so localtime is gmtime; the fields live in one static
// record, and asctime's and ctime's text in one static buffer, as the DOS libraries kept them.
struct tm {
    int16_t tm_sec, tm_min, tm_hour, tm_mday, tm_mon, tm_year, tm_wday, tm_yday, tm_isdst;
};
tm* gmtime(const time_t* seconds);
inline tm* localtime(const time_t* seconds) { return dos_library::gmtime(seconds); }
// The fields carried into range and the weekday and yearday filled in; -1 outside 1970-2038.
time_t mktime(tm* fields);
char* asctime(const tm* fields);  // "Fri Jan  1 00:00:00 1993\n", as C has it
inline char* ctime(const time_t* seconds) { return dos_library::asctime(dos_library::gmtime(seconds)); }
inline double difftime(time_t later, time_t earlier) { return double(later) - double(earlier); }
size_t strftime(char* buffer, size_t size, const char* format, const tm* fields);

}  // namespace dos_library

// The DOS C library's constants where the host's differ: the integer limits of a 16-bit int and
// a 32-bit long, rand's range and clock()'s unit. (A program's text names them; the C++ it
// becomes must mean the DOS values.)
#include <climits>
#undef SHRT_MIN
#define SHRT_MIN (-32767 - 1)
#undef SHRT_MAX
#define SHRT_MAX 32767
#undef USHRT_MAX
#define USHRT_MAX 0xFFFFu
#undef INT_MIN
#define INT_MIN (-32767 - 1)
#undef INT_MAX
#define INT_MAX 32767
#undef UINT_MAX
#define UINT_MAX 0xFFFFu
#undef LONG_MIN
#define LONG_MIN (-2147483647 - 1)
#undef LONG_MAX
#define LONG_MAX 2147483647
#undef ULONG_MAX
#define ULONG_MAX 0xFFFFFFFFu
#undef RAND_MAX
#define RAND_MAX 0x7FFF
#undef CLOCKS_PER_SEC
#define CLOCKS_PER_SEC 18.2
#ifndef CLK_TCK
#define CLK_TCK 18.2
#endif
#define BLINK 128
#define _NOCURSOR 0
#define _SOLIDCURSOR 1
#define _NORMALCURSOR 2
#ifndef M_PI
#define M_PI 3.14159265358979323846
#endif

// A translated program opens namespace dos_program with `using namespace dos_library;`. The host
// C library's own time_t, clock_t, size_t and ptrdiff_t at global scope would make the program's
// uses of those names ambiguous; declared in dos_program by name, the DOS library's win.
namespace dos_program {
using dos_library::clock_t;
using dos_library::ptrdiff_t;
using dos_library::size_t;
using dos_library::time_t;
}  // namespace dos_program
