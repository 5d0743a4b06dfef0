#include "picture_scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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

void PictureScaler::scale(const std::uint32_t* source, Size size, Size target, ViewFilter filter)
{
    const std::size_t source_pixels = static_cast<std::size_t>(size.width) * size.height;
    const bool fresh = size != size_ || target != target_ || filter != filter_;
    if (fresh) {
        const std::vector<Tap> columns = taps(size.width, target.width, filter);
        column_first_.resize(columns.size());
        column_weight_.resize(columns.size());
        for (std::size_t x = 0; x < columns.size(); ++x)
            column_first_[x] = columns[x].first, column_weight_[x] = static_cast<std::uint16_t>(columns[x].weight);
        rows_ = taps(size.height, target.height, filter);
        across_.assign(static_cast<std::size_t>(size.height) * target.width, 0);
        output_.assign(static_cast<std::size_t>(target.width) * target.height, 0);
        previous_.assign(source, source + source_pixels);
        size_ = size, target_ = target, filter_ = filter;
    }
    const std::size_t width = static_cast<std::size_t>(target.width);
    row_changed_.assign(static_cast<std::size_t>(size.height), fresh);
    for (int row = 0; row < size.height; ++row) {
        const std::uint32_t* in = source + static_cast<std::size_t>(row) * size.width;
        std::uint32_t* before = &previous_[static_cast<std::size_t>(row) * size.width];
        if (!fresh) {
            if (std::equal(in, in + size.width, before))
                continue;
            std::copy(in, in + size.width, before);
            row_changed_[row] = true;
        }
        std::uint32_t* across = &across_[row * width];
        for (std::size_t x = 0; x < width; ++x) {
            const std::uint32_t a = in[column_first_[x]];
            const int weight = column_weight_[x];
            across[x] = weight == 0 ? a : blend(a, in[column_first_[x] + 1], weight);
        }
    }
    changed_.clear();
    for (int y = 0; y < target.height; ++y) {
        const Tap& r = rows_[y];
        if (!row_changed_[r.first] && !row_changed_[r.second])
            continue;
        std::uint32_t* line = &output_[y * width];
        const std::uint32_t* a = &across_[r.first * width];
        if (r.weight == 0) {
            std::memcpy(line, a, width * sizeof(std::uint32_t));
        } else {
            const std::uint32_t* b = &across_[r.second * width];
            for (std::size_t x = 0; x < width; ++x)
                line[x] = blend(a[x], b[x], r.weight);
        }
        if (!changed_.empty() && changed_.back().end == y)
            ++changed_.back().end;
        else
            changed_.push_back({y, y + 1});
    }
}

}  // namespace host
