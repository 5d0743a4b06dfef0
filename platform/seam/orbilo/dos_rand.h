#pragma once
// The DOS C library's rand and srand, for the ported code: the same 15-bit sequence on every host
// (c_random.h has the generator). They are named dos_rand and dos_srand, as dos_printf is,
// because the host's own rand and srand keep their names beside them.

#include <cstdint>

// The largest value dos_rand gives, RAND_MAX of the DOS C library.
constexpr int DOS_RAND_MAX = 0x7FFF;

// The next pseudo-random value, 0 to DOS_RAND_MAX, from the bound machine's generator.
int dos_rand();
// Restarts the bound machine's generator from seed; dos_srand(1) gives the sequence a program
// starts with.
void dos_srand(std::uint16_t seed);
