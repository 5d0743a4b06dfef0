#pragma once
// The registers that a software interrupt takes and gives back: the byte halves of AX to DX.

#include <cstdint>

namespace pc {

struct REGS {
    struct {
        std::uint8_t al = 0, ah = 0, bl = 0, bh = 0, cl = 0, ch = 0, dl = 0, dh = 0;
    } h;
};

}  // namespace pc
