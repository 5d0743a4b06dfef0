#pragma once
// Four entries of a 256-entry table of 32-bit words, picked by four index bytes, loaded straight
// into the lanes of one vector: the step that palette lookups share. For functions compiled for
// AVX2 (gnu::target("avx2")) on x86-64.

#if defined(__x86_64__)

#include <immintrin.h>

#include <cstdint>
#include <cstring>

namespace pc {

[[gnu::target("avx2"), gnu::always_inline]] inline __m128i table_entries_of_four(const std::uint8_t* in,
                                                                                 const std::uint32_t* table)
{
    std::uint32_t four;
    std::memcpy(&four, in, sizeof four);
    __m128i entries = _mm_cvtsi32_si128(static_cast<int>(table[four & 0xFF]));
    entries = _mm_insert_epi32(entries, static_cast<int>(table[(four >> 8) & 0xFF]), 1);
    four >>= 16;
    entries = _mm_insert_epi32(entries, static_cast<int>(table[four & 0xFF]), 2);
    return _mm_insert_epi32(entries, static_cast<int>(table[(four >> 8) & 0xFF]), 3);
}

}  // namespace pc

#endif
