#include "yuv_frame.h"

#include <array>
#include <cstring>
#include <vector>

#include "vga/table_lanes.h"

namespace host {

namespace {

struct Yuv {
    std::uint8_t y, cb, cr;
};

// BT.601 studio range from 8-bit R'G'B', in the usual 8-bit fixed-point form.
Yuv yuv_of(std::uint32_t rgb)
{
    // Black gives luma 16 and white ((56100 + 128) >> 8) + 16 = 235, both with chroma 128. Chroma
    // sums can be negative and the shift rounds them down: pure red has Cb (-9690 + 128) >> 8 =
    // -38, stored as 90. Results stay within 16 to 240, so the casts lose nothing.
    const int r = static_cast<int>((rgb >> 16) & 0xFF);
    const int g = static_cast<int>((rgb >> 8) & 0xFF);
    const int b = static_cast<int>(rgb & 0xFF);
    return {static_cast<std::uint8_t>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16),
            static_cast<std::uint8_t>(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128),
            static_cast<std::uint8_t>(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128)};
}

constexpr int ChromaWidth = VideoWidth / 2;
constexpr int ChromaHeight = VideoHeight / 2;

struct Planes {
    std::uint8_t* y;
    std::uint8_t* cb;
    std::uint8_t* cr;
};

Planes planes_of(std::uint8_t* base, VideoShape shape)
{
    // A chroma plane has a quarter of the luma samples: at 640 x 400 Cb starts at 256000 and Cr at
    // 320000, and the frame ends at 384000.
    const std::size_t luma = static_cast<std::size_t>(shape.width) * shape.height;
    return {base, base + luma, base + luma + luma / 4};
}

// Mode 13h: each source pixel is one 2 x 2 block and one chroma sample, from one packed table
// entry: luma twice, then Cb, then Cr.
using PackedTable = std::array<std::uint32_t, 256>;

struct RowOut {
    std::uint8_t* y0;  // the two luma rows of a source row
    std::uint8_t* y1;
    std::uint8_t* cb;
    std::uint8_t* cr;
};

void render_doubled_row_plain(const std::uint8_t* __restrict in, const std::uint32_t* __restrict table, RowOut out)
{
    // Through restrict pointers: a byte store may alias anything otherwise.
    std::uint16_t doubled[ChromaWidth];
    std::uint8_t* __restrict cb = out.cb;
    std::uint8_t* __restrict cr = out.cr;
    for (int x = 0; x < ChromaWidth; ++x) {
        const std::uint32_t v = table[in[x]];
        // The low half is the same luma byte twice, so the 16-bit store gives two equal pixels
        // whatever the byte order.
        doubled[x] = static_cast<std::uint16_t>(v);
        cb[x] = static_cast<std::uint8_t>(v >> 16);
        cr[x] = static_cast<std::uint8_t>(v >> 24);
    }
    std::memcpy(out.y0, doubled, VideoWidth);
    std::memcpy(out.y1, doubled, VideoWidth);
}

#if defined(__x86_64__)
// Eight pixels a step: their packed entries are sorted by one byte shuffle within each half and
// one doubleword permutation into 16 bytes of luma (stored on both rows) and 8 each of Cb, Cr.
[[gnu::target("avx2")]] void render_doubled_row_avx2(const std::uint8_t* in, const std::uint32_t* table, RowOut out)
{
    // Within each half, which this shuffle cannot cross, four entries become eight luma bytes,
    // four Cb and four Cr: as doublewords, luma, luma, Cb, Cr.
    const __m256i sort_bytes = _mm256_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, 2, 6, 10, 14, 3, 7, 11, 15,  //
                                                0, 1, 4, 5, 8, 9, 12, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    // Doublewords 0, 1, 4 and 5 are the luma of both halves, 2 and 6 the Cb, 3 and 7 the Cr.
    const __m256i gather_halves = _mm256_setr_epi32(0, 1, 4, 5, 2, 6, 3, 7);
    // The loop has no tail for a rest of fewer than eight pixels.
    static_assert(ChromaWidth % 8 == 0);
    for (int x = 0; x < ChromaWidth; x += 8) {
        __m256i v = _mm256_set_m128i(pc::table_entries_of_four(in + x + 4, table), pc::table_entries_of_four(in + x, table));
        v = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(v, sort_bytes), gather_halves);
        const __m128i luma = _mm256_castsi256_si128(v);
        const __m128i chroma = _mm256_extracti128_si256(v, 1);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out.y0 + 2 * x), luma);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out.y1 + 2 * x), luma);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out.cb + x), chroma);
        // The store takes the low eight bytes, so Cr is first moved down from the high ones.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out.cr + x), _mm_unpackhi_epi64(chroma, chroma));
    }
}
#endif

// Rows equal to those of previous (same palette) are left as they are in the frame.
void render_doubled(const std::uint8_t* indexes, const std::uint8_t* previous, const std::array<Yuv, 256>& lookup,
                    Planes out)
{
    PackedTable packed;
    // Y 235 with Cb and Cr 128 packs to 0x8080EBEB.
    for (std::size_t i = 0; i < 256; ++i)
        packed[i] = lookup[i].y * 0x0101u | std::uint32_t{lookup[i].cb} << 16 | std::uint32_t{lookup[i].cr} << 24;
    auto render_row = render_doubled_row_plain;
#if defined(__x86_64__)
    // The processor is asked once; later calls reuse the answer.
    static const bool has_avx2 = __builtin_cpu_supports("avx2");
    if (has_avx2)
        render_row = render_doubled_row_avx2;
#endif
    for (int row = 0; row < ChromaHeight; ++row) {
        const std::uint8_t* in = indexes + row * ChromaWidth;
        // Skipping one source row leaves two luma rows and one row of each chroma plane untouched.
        if (previous != nullptr && std::memcmp(in, previous + row * ChromaWidth, ChromaWidth) == 0)
            continue;
        std::uint8_t* y = out.y + 2 * row * VideoWidth;
        render_row(in, packed.data(), {y, y + VideoWidth, out.cb + row * ChromaWidth, out.cr + row * ChromaWidth});
    }
}

// Any size to any shape: nearest-neighbour samples, chroma averaged over each 2 x 2 block of
// output pixels. Output rows that sample the same source row are converted once; rows whose
// source rows are marked unchanged are left as they are.
template <typename Sample>
void render_scaled(const pc::Picture& picture, Sample sample, VideoShape shape, Planes out,
                   const std::vector<bool>* unchanged_rows = nullptr)
{
    const int width = picture.width;
    const int height = picture.height;
    const int video_width = shape.width;
    const int chroma_width = video_width / 2;
    std::vector<int> source_x(static_cast<std::size_t>(video_width));
    for (int x = 0; x < video_width; ++x)
        source_x[x] = sampled_pixel(x, video_width, shape.band_width, width, picture.band_width);
    std::vector<Yuv> pair(2 * static_cast<std::size_t>(video_width));  // two output rows
    for (int row = 0; row < shape.height / 2; ++row) {
        int source_y[2];
        for (int half = 0; half < 2; ++half)
            source_y[half] =
                sampled_pixel(2 * row + half, shape.height, shape.band_height, height, picture.band_height);
        if (unchanged_rows != nullptr && (*unchanged_rows)[source_y[0]] && (*unchanged_rows)[source_y[1]])
            continue;
        for (int half = 0; half < 2; ++half) {
            Yuv* line = &pair[static_cast<std::size_t>(half) * video_width];
            if (half == 1 && source_y[1] == source_y[0])
                std::copy(pair.begin(), pair.begin() + video_width, line);
            else
                for (int x = 0; x < video_width; ++x)
                    line[x] = sample(source_x[x], source_y[half]);
            std::uint8_t* y = out.y + static_cast<std::size_t>(2 * row + half) * video_width;
            for (int x = 0; x < video_width; ++x)
                y[x] = line[x].y;
        }
        std::uint8_t* cb = out.cb + static_cast<std::size_t>(row) * chroma_width;
        std::uint8_t* cr = out.cr + static_cast<std::size_t>(row) * chroma_width;
        for (int x = 0; x < chroma_width; ++x) {
            const Yuv& a = pair[2 * x];
            const Yuv& b = pair[2 * x + 1];
            const Yuv& c = pair[video_width + 2 * x];
            const Yuv& d = pair[video_width + 2 * x + 1];
            cb[x] = static_cast<std::uint8_t>((a.cb + b.cb + c.cb + d.cb + 2) >> 2);
            cr[x] = static_cast<std::uint8_t>((a.cr + b.cr + c.cr + d.cr + 2) >> 2);
        }
    }
}

}  // namespace

void render_yuv420(const pc::Picture& picture, VideoShape shape, std::uint8_t* frame, const pc::Picture* previous)
{
    const Planes out = planes_of(frame, shape);
    const std::size_t luma = static_cast<std::size_t>(shape.width) * shape.height;
    if (picture.width <= 0 || picture.height <= 0) {
        std::memset(out.y, 16, luma);
        std::memset(out.cb, 128, luma / 2);
        return;
    }
    std::array<Yuv, 256> lookup;
    for (std::size_t i = 0; i < lookup.size(); ++i)
        lookup[i] = yuv_of(pc::dac_color_to_rgb32(picture.palette[i]));
    const bool rows_comparable = previous != nullptr && previous->kind == picture.kind &&
                                 previous->width == picture.width && previous->height == picture.height &&
                                 previous->palette == picture.palette;
    if (shape == VgaRasterVideo && picture.width == ChromaWidth && picture.height == ChromaHeight) {
        render_doubled(picture.indexes.data(), rows_comparable ? previous->indexes.data() : nullptr, lookup, out);
        return;
    }
    const std::uint8_t* indexes = picture.indexes.data();
    const int width = picture.width;
    std::vector<bool> unchanged;
    if (rows_comparable) {
        unchanged.resize(static_cast<std::size_t>(picture.height));
        for (int row = 0; row < picture.height; ++row)
            unchanged[row] = std::memcmp(indexes + static_cast<std::size_t>(row) * width,
                                         previous->indexes.data() + static_cast<std::size_t>(row) * width, width) == 0;
    }
    render_scaled(
        picture, [&](int x, int y) { return lookup[indexes[y * width + x]]; }, shape, out,
        rows_comparable ? &unchanged : nullptr);
}

}  // namespace host
