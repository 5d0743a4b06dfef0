#pragma once
// The emulated PC's C library: its pseudo-random generator, rand and srand as the DOS C compilers'
// runtimes have them. The host's std::rand differs between C libraries and gives 31 bits; this one
// gives the same 15-bit sequence on every host, so a picture drawn from it (the dissolve) is the
// same everywhere.
//
// The generator is linear congruential on a 32-bit state:
//     state = state x 22,695,477 + 1   (modulo 2^32; the multiplier is 015A4E35h)
//     result = bits 16 to 30 of the new state, 0 to 32,767
// These are the constants of the 16-bit DOS C compilers' runtime libraries, as listed among the
// "parameters in common use" of linear congruential generators (the table in the Wikipedia
// article "Linear congruential generator"); an unseeded program's first values are 346, 130,
// 10982, 1090. The low bits of such a state cycle quickly, which is why only the high ones are
// given out.
//
// The state lives with the machine, as the runtime's lives in the program's data segment: a
// program starts as if srand(1) had been called (ISO C 7.22.2.2), and every new machine starts so.

#include <cstdint>

namespace pc {

constexpr std::uint32_t CRandomMultiplier = 22'695'477;
constexpr std::uint32_t CRandomIncrement = 1;
constexpr std::uint32_t CRandomFirstSeed = 1;

class CRandom {
public:
    // srand: the seed is the C library's unsigned, 16 bits on DOS.
    void seed(std::uint16_t seed) { state_ = seed; }
    void reset() { state_ = CRandomFirstSeed; }
    // rand: 0 to 32,767.
    int next()
    {
        state_ = state_ * CRandomMultiplier + CRandomIncrement;
        return static_cast<int>((state_ >> 16) & 0x7FFF);
    }
    std::uint32_t state() const { return state_; }

private:
    std::uint32_t state_ = CRandomFirstSeed;
};

}  // namespace pc
