#include "picture_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace host {

namespace {

std::uint32_t blend(std::uint32_t a, std::uint32_t b, int weight)
{
    const std::uint32_t w = static_cast<std::uint32_t>(weight);
    const std::uint32_t v = 256 - w;
    // Red and blue side by side in one multiply, green in another, each rounded to nearest.
    const std::uint32_t red_blue = (((a & 0xFF00FF) * v + (b & 0xFF00FF) * w + 0x800080) >> 8) & 0xFF00FF;
    const std::uint32_t green = (((a & 0x00FF00) * v + (b & 0x00FF00) * w + 0x008000) >> 8) & 0x00FF00;
    return red_blue | green;
}

// Two rows mixed pixel by pixel as blend() mixes them, sixteen channels at a time where the host
// has the vectors for it (a channel times its weight, plus the rounding, stays below 65,536).
void blend_rows(const std::uint32_t* a, const std::uint32_t* b, int weight, std::uint32_t* out, std::size_t count)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i w = _mm_set1_epi16(static_cast<short>(weight));
    const __m128i v = _mm_set1_epi16(static_cast<short>(256 - weight));
    const __m128i half = _mm_set1_epi16(128);
    const __m128i colour = _mm_set1_epi32(0xFFFFFF);
    const auto mix = [&](__m128i x, __m128i y) {
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(x, v), _mm_mullo_epi16(y, w)), half), 8);
    };
    for (; i + 4 <= count; i += 4) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        const __m128i low = mix(_mm_unpacklo_epi8(x, zero), _mm_unpacklo_epi8(y, zero));
        const __m128i high = mix(_mm_unpackhi_epi8(x, zero), _mm_unpackhi_epi8(y, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_and_si128(_mm_packus_epi16(low, high), colour));
    }
#endif
    for (; i < count; ++i)
        out[i] = blend(a[i], b[i], weight);
}

// Each of count pixels written factor times over, for a scale across by a whole number: four
// pixels at a time made into two or three vectors where the host has them.
template <int Factor>
void repeat_pixels(const std::uint32_t* in, std::size_t count, std::uint32_t* out)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    if constexpr (Factor == 2 || Factor == 3) {
        for (; i + 4 <= count; i += 4, out += 4 * Factor) {
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));  // a b c d
            auto* o = reinterpret_cast<__m128i*>(out);
            if constexpr (Factor == 2) {
                _mm_storeu_si128(o, _mm_unpacklo_epi32(p, p));      // a a b b
                _mm_storeu_si128(o + 1, _mm_unpackhi_epi32(p, p));  // c c d d
            } else {
                _mm_storeu_si128(o, _mm_shuffle_epi32(p, _MM_SHUFFLE(1, 0, 0, 0)));      // a a a b
                _mm_storeu_si128(o + 1, _mm_shuffle_epi32(p, _MM_SHUFFLE(2, 2, 1, 1)));  // b b c c
                _mm_storeu_si128(o + 2, _mm_shuffle_epi32(p, _MM_SHUFFLE(3, 3, 3, 2)));  // c d d d
            }
        }
    }
#endif
    for (; i < count; ++i, out += Factor)
        for (int k = 0; k < Factor; ++k)
            out[k] = in[i];
}

}  // namespace

std::vector<PictureScaler::Tap> PictureScaler::taps(int source, int target, ViewFilter filter)
{
    std::vector<Tap> taps(static_cast<std::size_t>(std::max(target, 0)));
    if (source <= 0)
        return taps;
    if (filter == ViewFilter::nearest) {
        for (int i = 0; i < target; ++i) {
            const int s = static_cast<int>(std::min<std::int64_t>(source - 1, (2LL * i + 1) * source / (2LL * target)));
            taps[i] = {s, s, 0};
        }
        return taps;
    }
    const int factor = whole_number_factors({source, 1}, {target, 1}).width;
    const int texels = source * factor;
    for (int i = 0; i < target; ++i) {
        const double u = (i + 0.5) * texels / target - 0.5;
        int t0 = static_cast<int>(std::floor(u));
        double fraction = u - t0;
        if (t0 < 0)
            t0 = 0, fraction = 0;
        const int t1 = std::min(t0 + 1, texels - 1);
        const int first = t0 / factor;
        const int second = t1 / factor;
        const int weight = first == second ? 0 : static_cast<int>(std::lround(fraction * 256));
        taps[i] = weight == 0 ? Tap{first, first, 0} : weight == 256 ? Tap{second, second, 0} : Tap{first, second, weight};
    }
    return taps;
}

void PictureScaler::scale_across(const std::uint32_t* in, std::uint32_t* across) const
{
    // The window's usual places (three or two times the 320 pixels of mode 13h across) take each
    // pixel a whole number of times and blend none: no column table to read.
    const std::size_t source_width = static_cast<std::size_t>(size_.width);
    switch (repeat_) {
    case 2:
        return repeat_pixels<2>(in, source_width, across);
    case 3:
        return repeat_pixels<3>(in, source_width, across);
    case 4:
        return repeat_pixels<4>(in, source_width, across);
    default:
        break;
    }
    const std::size_t width = column_first_.size();
    for (std::size_t x = 0; x < width; ++x)
        across[x] = in[column_first_[x]];
    for (const BlendedColumn& column : blended_columns_)
        across[column.x] = blend(across[column.x], in[column_first_[column.x] + 1], column.weight);
}

void PictureScaler::scale(const std::uint32_t* source, Size size, Size target, ViewFilter filter)
{
    const std::size_t pixels = static_cast<std::size_t>(std::max(target.width, 0)) * std::max(target.height, 0);
    const bool resized = output_.size() != pixels;
    if (resized)
        output_.assign(pixels, 0);
    scale_into(source, size, target, filter, {output_.data(), target.width}, resized);
}

void PictureScaler::scale_into(const std::uint32_t* source, Size size, Size target, ViewFilter filter, Rows out,
                               bool whole)
{
    const std::size_t source_pixels = static_cast<std::size_t>(size.width) * size.height;
    const bool fresh = size != size_ || target != target_ || filter != filter_;
    if (fresh) {
        const std::vector<Tap> columns = taps(size.width, target.width, filter);
        column_first_.resize(columns.size());
        blended_columns_.clear();
        for (std::size_t x = 0; x < columns.size(); ++x) {
            column_first_[x] = columns[x].first;
            if (columns[x].weight != 0)
                blended_columns_.push_back({static_cast<std::int32_t>(x), columns[x].weight});
        }
        const int factor = size.width > 0 ? target.width / size.width : 0;
        repeat_ = factor;
        for (std::size_t x = 0; x < columns.size() && repeat_ != 0; ++x)
            if (columns[x].weight != 0 || columns[x].first != static_cast<int>(x) / factor)
                repeat_ = 0;
        if (target.width != factor * size.width)
            repeat_ = 0;
        rows_ = taps(size.height, target.height, filter);
        tiles_ = std::min(MostTiles, std::max(size.width, 1));
        tile_start_.resize(static_cast<std::size_t>(tiles_) + 1);
        for (int t = 0; t <= tiles_; ++t)
            tile_start_[t] = static_cast<std::int32_t>(static_cast<std::int64_t>(t) * size.width / tiles_);
        tile_spans_.assign(static_cast<std::size_t>(tiles_), Span{target.width, 0});
        const auto tile_of = [&](int column) {
            int t = static_cast<int>(static_cast<std::int64_t>(column) * tiles_ / std::max(size.width, 1));
            while (t + 1 < tiles_ && tile_start_[t + 1] <= column)
                ++t;
            while (t > 0 && tile_start_[t] > column)
                --t;
            return t;
        };
        for (int x = 0; x < target.width; ++x) {
            const int first = column_first_[x];
            const int last = std::min(first + (columns[x].weight != 0 ? 1 : 0), size.width - 1);
            for (int t = tile_of(first); t <= tile_of(last); ++t) {
                tile_spans_[t].first = std::min(tile_spans_[t].first, x);
                tile_spans_[t].end = std::max(tile_spans_[t].end, x + 1);
            }
        }
        across_.assign(2 * static_cast<std::size_t>(target.width), 0);
        previous_.assign(source, source + source_pixels);
        size_ = size, target_ = target, filter_ = filter;
    }
    // Rows written elsewhere than last time hold nothing of ours.
    whole = whole || fresh || out != rows_out_;
    rows_out_ = out;

    const std::size_t width = static_cast<std::size_t>(target.width);
    const std::uint32_t all_tiles = tiles_ >= 32 ? ~0u : (1u << tiles_) - 1;
    row_tiles_.assign(static_cast<std::size_t>(size.height), fresh ? all_tiles : 0);
    for (int row = 0; row < size.height && !fresh; ++row) {
        const std::uint32_t* in = source + static_cast<std::size_t>(row) * size.width;
        std::uint32_t* before = &previous_[static_cast<std::size_t>(row) * size.width];
        if (std::equal(in, in + size.width, before))
            continue;
        for (int t = 0; t < tiles_; ++t) {
            const int a = tile_start_[t], b = tile_start_[t + 1];
            if (!std::equal(in + a, in + b, before + a)) {
                std::copy(in + a, in + b, before + a);
                row_tiles_[row] |= 1u << t;
            }
        }
    }
    // The output rows go down the picture, so the source rows they take go down it too: two
    // source rows scaled across at a time are all that is ever needed, and they stay in cache.
    int held[2] = {-1, -1};
    int older = 0;
    const auto across = [&](int row, int keep) -> const std::uint32_t* {
        for (int slot = 0; slot < 2; ++slot)
            if (held[slot] == row)
                return &across_[slot * width];
        const int slot = held[0] == keep ? 1 : held[1] == keep ? 0 : older;
        older = 1 - slot;
        held[slot] = row;
        scale_across(source + static_cast<std::size_t>(row) * size.width, &across_[slot * width]);
        return &across_[slot * width];
    };
    changed_.clear();
    areas_.clear();
    // Output rows with the same tiles rewritten make one band, a rectangle per run of tiles.
    int band_first = 0, band_end = 0;
    std::uint32_t band_tiles = 0;
    // Calls span(first, end) for the output columns of each run of neighbouring tiles in tiles.
    const auto for_each_run = [&](std::uint32_t tiles, const auto& span) {
        for (int t = 0; t < tiles_;) {
            if ((tiles >> t & 1) == 0) {
                ++t;
                continue;
            }
            const int first = tile_spans_[t].first;
            while (t < tiles_ && (tiles >> t & 1) != 0)
                ++t;
            const int end = tile_spans_[t - 1].end;
            if (end > first)
                span(first, end);
        }
    };
    const auto close_band = [&] {
        for_each_run(band_tiles, [&](int first, int end) {
            areas_.push_back({first, band_first, end - first, band_end - band_first});
        });
        band_tiles = 0;
    };
    for (int y = 0; y < target.height; ++y) {
        const Tap& r = rows_[y];
        const std::uint32_t tiles = whole ? all_tiles : row_tiles_[r.first] | row_tiles_[r.second];
        if (tiles == 0)
            continue;
        std::uint32_t* line = out.pixels + y * out.pitch;
        const std::uint32_t* a = across(r.first, r.second);
        const std::uint32_t* b = r.weight == 0 ? nullptr : across(r.second, r.first);
        for_each_run(tiles, [&](int first, int end) {
            if (b == nullptr)
                std::memcpy(line + first, a + first, static_cast<std::size_t>(end - first) * sizeof(std::uint32_t));
            else
                blend_rows(a + first, b + first, r.weight, line + first, static_cast<std::size_t>(end - first));
        });
        if (tiles != band_tiles || y != band_end) {
            close_band();
            band_first = y;
            band_tiles = tiles;
        }
        band_end = y + 1;
        if (!changed_.empty() && changed_.back().end == y)
            ++changed_.back().end;
        else
            changed_.push_back({y, y + 1});
    }
    close_band();
}

}  // namespace host
