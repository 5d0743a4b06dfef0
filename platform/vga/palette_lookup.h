#pragma once
// Palette indexes to 0x00RRGGBB pixels through a 256-entry table: the inner loop of every
// scan-out to colours.

#include <cstddef>
#include <cstdint>

namespace pc {

// out[i] = table[in[i]] for i < count. The ranges must not overlap. Uses the fastest loop the
// host's processor runs.
void look_up_rgb32(const std::uint8_t* in, std::size_t count, const std::uint32_t* table, std::uint32_t* out);

// The same with plain C++ only: what hosts without AVX2 run, and what tests hold the fast loop to.
void look_up_rgb32_portable(const std::uint8_t* in, std::size_t count, const std::uint32_t* table, std::uint32_t* out);

}  // namespace pc
