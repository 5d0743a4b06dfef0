#pragma once
// The registers that a software interrupt takes and gives back, and the handler it runs, laid out as the DOS C compilers
// lay them out: union REGS is the general registers seen as words (.x) or as bytes (.h) over the
// same storage, so .h.al is the low byte of .x.ax and .h.ah its high byte; struct SREGS holds
// the segment registers. After a call, .x.cflag is 1 when the service set the carry flag and
// .x.flags holds the flags register (carry is bit 0, zero bit 6).

#include <bit>
#include <cstddef>
#include <cstdint>

namespace pc {

struct WORDREGS {
    std::uint16_t ax, bx, cx, dx, si, di, cflag, flags;
};

struct BYTEREGS {
    std::uint8_t al, ah, bl, bh, cl, ch, dl, dh;
};

// A REGS starts with every register 0, so a call that sets only AH passes zeros in the rest.
union REGS {
    WORDREGS x{};
    BYTEREGS h;
};

struct SREGS {
    std::uint16_t es = 0, cs = 0, ss = 0, ds = 0;
};

// What a vector holds: the handler that INT n runs, a plain function of the program or the PC.
using InterruptHandler = void (*)(void);

constexpr std::uint16_t CarryFlag = 0x0001;
constexpr std::uint16_t ZeroFlag = 0x0040;
constexpr std::uint16_t InterruptFlag = 0x0200;

// The byte view is the word view's storage, low byte first, as on the 8086.
static_assert(std::endian::native == std::endian::little, "the byte registers overlay the words little-endian");
static_assert(sizeof(BYTEREGS) == 4 * sizeof(std::uint16_t));
static_assert(offsetof(WORDREGS, dx) == offsetof(BYTEREGS, dl) && offsetof(WORDREGS, bx) == offsetof(BYTEREGS, bl));

}  // namespace pc
