#pragma once
// The DOS-style calls through which the ported demo and library reach the PC: port I/O, the
// BIOS and DOS services, interrupt handlers, far pointers and the far heap, block moves, the
// keyboard, the console and the millisecond delay. Each forwards to the one bound machine
// (machine.h's MachineBinding).
//
// Far pointers are pc::far_ptr<T>: a segment and a wrapping 16-bit offset that can reach
// emulated memory only. C's `(unsigned char far *)p` is written `(far_ptr<unsigned char>)p`.

#include <cstdarg>
#include <cstdint>

#include "dos_rand.h"
#include "far_ptr.h"
#include "regs.h"

using pc::BYTEREGS;
using pc::far_ptr;
using pc::REGS;
using pc::SREGS;
using pc::WORDREGS;

template <typename T = void>
constexpr far_ptr<T> MK_FP(std::uint16_t segment, std::uint16_t offset)
{
    return far_ptr<T>(segment, offset);
}
template <typename T>
constexpr std::uint16_t FP_SEG(far_ptr<T> p)
{
    return p.segment();
}
template <typename T>
constexpr std::uint16_t FP_OFF(far_ptr<T> p)
{
    return p.offset();
}

// Ports. outpw writes the low byte to port and the high byte to port + 1, as a 16-bit OUT does
// on the VGA's index/data pairs; inpw reads them back the same way. inportb, outportb, inport
// and outport are the same calls under their other compilers' names.
std::uint8_t inp(std::uint16_t port);
void outp(std::uint16_t port, std::uint8_t value);
std::uint16_t inpw(std::uint16_t port);
void outpw(std::uint16_t port, std::uint16_t value);
inline std::uint8_t inportb(std::uint16_t port) { return inp(port); }
inline void outportb(std::uint16_t port, std::uint8_t value) { outp(port, value); }
inline std::uint16_t inport(std::uint16_t port) { return inpw(port); }
inline void outport(std::uint16_t port, std::uint16_t value) { outpw(port, value); }

// Software interrupts: INT number with the registers of in, giving them back in out (which may
// be in) with .x.cflag and .x.flags; the result is AX. int86x also loads DS and ES from segments
// and gives them back there; intdos and intdosx are INT 21h. segread gives the program's
// segment registers. The services are those of the emulated BIOS and DOS (bios_handlers.h), or
// the handler a program set on the vector.
int int86(int number, const REGS* in, REGS* out);
int int86x(int number, const REGS* in, REGS* out, SREGS* segments);
int intdos(const REGS* in, REGS* out);
int intdosx(const REGS* in, REGS* out, SREGS* segments);
void segread(SREGS* segments);

// Interrupt handlers. A handler is a plain function; the machine runs it between the program's own
// steps (at its waits, port accesses, BIOS and DOS calls and key tests), with interrupts
// disabled until it returns. A hardware handler acknowledges its interrupt with
// outp(0x20, 0x20), or chains to the old handler, which does. getvect gives the handler now on
// a vector (at start, the BIOS's or DOS's own), which a program may call to chain to it;
// setvect puts one there (null puts back the one of power-on). disable and enable clear and set
// the interrupt flag; enable lets any interrupt that waits run at once.
using interrupt_handler = pc::InterruptHandler;
interrupt_handler getvect(int number);
void setvect(int number, interrupt_handler handler);
inline interrupt_handler _dos_getvect(unsigned number) { return getvect(static_cast<int>(number)); }
inline void _dos_setvect(unsigned number, interrupt_handler handler) { setvect(static_cast<int>(number), handler); }
void disable();
void enable();
inline void _disable() { disable(); }
inline void _enable() { enable(); }

// The C library's random(n) and randomize() on dos_rand's generator (dos_rand.h): random gives
// 0 to n - 1 as (dos_rand() x n) / 32,768; randomize seeds the generator from the BIOS tick
// count, the emulated machine's time of day, so a headless run is repeatable.
int dos_random(int n);
void dos_randomize();

// The PC speaker: sound plays a tone of the given frequency in Hz until nosound, through the
// timer's counter 2 and port 61h, as the C library of the time did (sound(0) is nosound).
void sound(unsigned frequency);
void nosound();

// The far heap. farmalloc gives null when the heap cannot serve the request.
far_ptr<void> farmalloc(std::uint32_t bytes);
void farfree(far_ptr<void> block);

// Block moves, byte by byte from the lowest address upward; the offset wraps within the segment.
void _fmemset(far_ptr<void> destination, int value, std::uint32_t count);
inline void _fmemcpy(far_ptr<void> destination, far_ptr<void> source, std::uint32_t count);
// The same from the program's own data, as C's _fmemcpy takes a near source pointer made far.
void _fmemcpy(far_ptr<void> destination, const void* source, std::uint32_t count);
// A copy that gives the right result when the blocks overlap, as memmove does; wraps like
// _fmemcpy.
void _fmemmove(far_ptr<void> destination, far_ptr<void> source, std::uint32_t count);
// Compares bytes as unsigned, like memcmp: below 0, 0 or above 0.
int _fmemcmp(far_ptr<void> first, far_ptr<void> second, std::uint32_t count);
// A copy between segment:offset pairs, as movedata has it.
inline void movedata(std::uint16_t source_segment, std::uint16_t source_offset, std::uint16_t destination_segment,
                     std::uint16_t destination_offset, std::uint32_t count);
// A copy that leaves the destination's byte wherever the source byte is 0; wraps like _fmemcpy.
void _fmemcpy_skip0(far_ptr<void> destination, far_ptr<void> source, std::uint32_t count);
// The string instructions: REP STOSW stores count words, REP MOVSW copies count words.
void rep_stosw(far_ptr<void> destination, std::uint16_t value, std::uint32_t count);
void rep_movsw(far_ptr<void> destination, far_ptr<void> source, std::uint32_t count);

// The console: key test, key read without echo (ESC is 27; keys without an ASCII code give 0 and
// then their scan code), clearing the text screen, formatted output to standard output, and a
// wait of at least ms milliseconds. gotoxy moves the text cursor to column x, row y, from 1
// (a cell off the screen leaves it); wherex and wherey tell where it is. cprintf, cputs and
// putch write to the console as dos_printf does.
int kbhit();
int getch();
void clrscr();
[[gnu::format(printf, 1, 2)]] int dos_printf(const char* format, ...);
[[gnu::format(printf, 1, 0)]] int dos_vprintf(const char* format, std::va_list args);
void delay(std::uint32_t ms);
// The turn a loop of the program's own takes every so many rounds: the machine's turn, and a
// millisecond more if the emulated clock has not moved since the last such turn.
void loop_turn_now();
void gotoxy(int x, int y);
int wherex();
int wherey();
[[gnu::format(printf, 1, 2)]] int cprintf(const char* format, ...);
int cputs(const char* text);
int putch(int c);

namespace pc {
// A block move that wraps at the end of either segment: split into runs that do not.
void copy_wrapping(far_ptr<void> destination, far_ptr<void> source, std::uint32_t count);
}  // namespace pc

// Inline, because the ported code copies many short rows: most (a row of pixels, say) wrap in
// neither segment and go to memory in one run.
inline void _fmemcpy(far_ptr<void> destination, far_ptr<void> source, std::uint32_t count)
{
    const std::uint16_t highest = destination.offset() > source.offset() ? destination.offset() : source.offset();
    if (count <= 0x10000u - highest) [[likely]] {
        if (count > 0)
            pc::bound_memory().copy(destination.linear(), source.linear(), count);
        return;
    }
    pc::copy_wrapping(destination, source, count);
}

inline void movedata(std::uint16_t source_segment, std::uint16_t source_offset, std::uint16_t destination_segment,
                     std::uint16_t destination_offset, std::uint32_t count)
{
    _fmemcpy(far_ptr<void>(destination_segment, destination_offset), far_ptr<void>(source_segment, source_offset), count);
}
