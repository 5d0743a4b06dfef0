#pragma once
// The DOS-style calls through which the ported demo and library reach the PC: port I/O, the
// BIOS, far pointers and the far heap, block moves, the keyboard, the console and the
// millisecond delay. Each forwards to the one bound machine (machine.h's MachineBinding).
//
// Far pointers are pc::far_ptr<T>: a segment and a wrapping 16-bit offset that can reach
// emulated memory only. C's `(unsigned char far *)p` is written `(far_ptr<unsigned char>)p`.

#include <cstdint>

#include "dos_rand.h"
#include "far_ptr.h"
#include "regs.h"

using pc::far_ptr;
using pc::REGS;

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
// on the VGA's index/data pairs.
std::uint8_t inp(std::uint16_t port);
void outp(std::uint16_t port, std::uint8_t value);
void outpw(std::uint16_t port, std::uint16_t value);

// BIOS software interrupts.
void int86(int number, const REGS* in, REGS* out);

// The far heap. farmalloc gives null when the heap cannot serve the request.
far_ptr<void> farmalloc(std::uint32_t bytes);
void farfree(far_ptr<void> block);

// Block moves, byte by byte from the lowest address upward; the offset wraps within the segment.
void _fmemset(far_ptr<void> destination, int value, std::uint32_t count);
inline void _fmemcpy(far_ptr<void> destination, far_ptr<void> source, std::uint32_t count);
// The same from the program's own data, as C's _fmemcpy takes a near source pointer made far.
void _fmemcpy(far_ptr<void> destination, const void* source, std::uint32_t count);
// A copy that leaves the destination's byte wherever the source byte is 0; wraps like _fmemcpy.
void _fmemcpy_skip0(far_ptr<void> destination, far_ptr<void> source, std::uint32_t count);
// The string instructions: REP STOSW stores count words, REP MOVSW copies count words.
void rep_stosw(far_ptr<void> destination, std::uint16_t value, std::uint32_t count);
void rep_movsw(far_ptr<void> destination, far_ptr<void> source, std::uint32_t count);

// The console: key test, key read without echo (ESC is 27; keys without an ASCII code give 0 and
// then their scan code), clearing the text screen, formatted output to standard output, and a
// wait of at least ms milliseconds.
int kbhit();
int getch();
void clrscr();
[[gnu::format(printf, 1, 2)]] int dos_printf(const char* format, ...);
void delay(std::uint32_t ms);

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
