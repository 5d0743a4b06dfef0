#include "vga/palette_lookup.h"

#include <cstring>

#include "vga/table_lanes.h"

namespace pc {

// Four indexes come in one 32-bit load; the two low bytes are addressed as byte registers and
// the two high ones after one shift, which keeps the work per pixel to one table load and about
// two simple instructions.
void look_up_rgb32_portable(const std::uint8_t* in, std::size_t count, const std::uint32_t* table, std::uint32_t* out)
{
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        std::uint32_t four;
        std::memcpy(&four, in + i, sizeof four);
        const std::uint32_t a = table[four & 0xFF];
        const std::uint32_t b = table[(four >> 8) & 0xFF];
        four >>= 16;
        const std::uint32_t c = table[four & 0xFF];
        const std::uint32_t d = table[(four >> 8) & 0xFF];
        out[i] = a;
        out[i + 1] = b;
        out[i + 2] = c;
        out[i + 3] = d;
    }
    for (; i < count; ++i)
        out[i] = table[in[i]];
}

namespace {

#if defined(__x86_64__)
// The table loads go straight into vector lanes and leave as two 32-byte stores per 16 pixels.
// On the x86-64 server core it was measured on this beats the AVX2 gather instruction by about
// two to one (a gather of eight costs more than eight separate loads), and the plain loop above
// by about half.
[[gnu::target("avx2")]] void look_up_avx2(const std::uint8_t* in, std::size_t count, const std::uint32_t* table,
                                          std::uint32_t* out)
{
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i a = table_entries_of_four(in + i, table);
        const __m128i b = table_entries_of_four(in + i + 4, table);
        const __m128i c = table_entries_of_four(in + i + 8, table);
        const __m128i d = table_entries_of_four(in + i + 12, table);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_set_m128i(b, a));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i + 8), _mm256_set_m128i(d, c));
    }
    look_up_rgb32_portable(in + i, count - i, table, out + i);
}
#endif

}  // namespace

void look_up_rgb32(const std::uint8_t* in, std::size_t count, const std::uint32_t* table, std::uint32_t* out)
{
#if defined(__x86_64__)
    static const bool has_avx2 = __builtin_cpu_supports("avx2");
    if (has_avx2) {
        look_up_avx2(in, count, table, out);
        return;
    }
#endif
    look_up_rgb32_portable(in, count, table, out);
}

}  // namespace pc
