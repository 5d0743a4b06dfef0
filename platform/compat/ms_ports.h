#pragma once
// Microsoft's names for the port calls, which its dos.h and conio.h both gave: one definition
// for both headers.

#include <cstdint>

#include <orbilo/dos.h>

inline int _inp(unsigned port) { return inp((std::uint16_t)port); }
inline int _outp(unsigned port, int value)
{
    outp((std::uint16_t)port, (std::uint8_t)value);
    return value & 0xFF;
}
inline unsigned _inpw(unsigned port) { return inpw((std::uint16_t)port); }
inline unsigned _outpw(unsigned port, unsigned value)
{
    outpw((std::uint16_t)port, (std::uint16_t)value);
    return value & 0xFFFF;
}
