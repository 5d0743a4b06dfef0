#include "picture.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace pc {

namespace {

// Palette look-up, eight pixels a step: one 8-byte load of indexes, eight table loads, eight
// stores. The table stays in the first-level cache; the stores are what the time goes on.
void look_up_scalar(const std::uint8_t* in, std::size_t count, const std::uint32_t* table, std::uint32_t* out)
{
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        std::uint64_t eight;
        std::memcpy(&eight, in + i, sizeof eight);
        for (unsigned k = 0; k < 8; ++k)
            out[i + k] = table[(eight >> (8 * k)) & 0xFF];
    }
    for (; i < count; ++i)
        out[i] = table[in[i]];
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] void look_up_avx2(const std::uint8_t* in, std::size_t count, const std::uint32_t* table,
                                          std::uint32_t* out)
{
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i indexes = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + i)));
        const __m256i colours = _mm256_i32gather_epi32(reinterpret_cast<const int*>(table), indexes, 4);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), colours);
    }
    look_up_scalar(in + i, count - i, table, out + i);
}
#endif

void look_up(const std::uint8_t* in, std::size_t count, const std::uint32_t* table, std::uint32_t* out)
{
#if defined(__x86_64__)
    static const bool has_avx2 = __builtin_cpu_supports("avx2");
    if (has_avx2) {
        look_up_avx2(in, count, table, out);
        return;
    }
#endif
    look_up_scalar(in, count, table, out);
}

}  // namespace

std::string_view picture_kind_name(PictureKind kind)
{
    switch (kind) {
    case PictureKind::mode_13h:
        return "13h";
    case PictureKind::mode_z:
        return "Z";
    case PictureKind::text_80x25:
        return "text";
    case PictureKind::unsupported:
        break;
    }
    return "unsupported";
}

void Picture::to_rgb32(std::uint32_t* out) const
{
    if (!indexed()) {
        std::copy(rgb.begin(), rgb.end(), out);
        return;
    }
    alignas(64) static thread_local std::array<std::uint32_t, 256> lookup;
    for (unsigned i = 0; i < 256; ++i) {
        const DacColor& c = palette[i];
        lookup[i] = (std::uint32_t{dac_level_to_8bit(c.red)} << 16) | (std::uint32_t{dac_level_to_8bit(c.green)} << 8) |
                    dac_level_to_8bit(c.blue);
    }
    look_up(indexes.data(), indexes.size(), lookup.data(), out);
}

std::vector<std::uint32_t> Picture::to_rgb32() const
{
    std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height);
    to_rgb32(out.data());
    return out;
}

}  // namespace pc
