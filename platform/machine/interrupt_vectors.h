#pragma once
// The interrupt vector table and the CPU state that an interrupt saves: the 256 vectors, each
// the handler that INT n (or IRQ n - 8) runs, and the registers and interrupt flag.
//
// A handler is an ordinary function of the program or of the emulated PC, called on the thread
// that runs the program, between the program's own steps: the machine takes a hardware
// interrupt only at its turns (waits, port accesses, BIOS and DOS calls, key tests), never
// from another thread. The emulated PC's own handlers (the BIOS's and DOS's services, the BIOS's
// timer and keyboard handlers) sit in the table at power-on like any other, so a program that
// keeps the old vector can chain to it by calling it. Every vector without a service of its own
// holds a handler that says, once, that the interrupt is not emulated, and sets the carry flag.
//
// Unlike the 8086's table at 0000:0000, this one is not in emulated memory: a handler is host
// code, which has no real-mode address. The four bytes a vector takes in low memory stay
// plain RAM.

#include <array>
#include <cstdint>

#include "orbilo/regs.h"

namespace pc {

// The registers and flags of the emulated CPU as the BIOS and DOS services read and set them.
struct Cpu {
    REGS regs;
    SREGS sregs;
    std::uint16_t bp = 0;  // not in REGS: intr's REGPACK carries it (INT 10h 1130h, 13h)
    std::uint16_t flags = InterruptFlag;
    bool interrupts_enabled() const { return (flags & InterruptFlag) != 0; }
    void set_carry(bool on) { flags = static_cast<std::uint16_t>(on ? flags | CarryFlag : flags & ~CarryFlag); }
    void set_zero(bool on) { flags = static_cast<std::uint16_t>(on ? flags | ZeroFlag : flags & ~ZeroFlag); }
};

class InterruptVectors {
public:
    InterruptVectors();
    void reset() { table_ = power_on_; }

    InterruptHandler get(std::uint8_t vector) const { return table_[vector]; }
    // A null handler puts the power-on one back, as no real vector may point nowhere.
    void set(std::uint8_t vector, InterruptHandler handler) { table_[vector] = handler ? handler : power_on_[vector]; }
    bool is_power_on(std::uint8_t vector) const { return table_[vector] == power_on_[vector]; }
    InterruptHandler power_on(std::uint8_t vector) const { return power_on_[vector]; }

private:
    std::array<InterruptHandler, 256> power_on_{};
    std::array<InterruptHandler, 256> table_{};
};

}  // namespace pc
