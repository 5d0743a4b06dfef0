#include "view_layout.h"

#include <algorithm>
#include <cmath>

namespace host {

Size display_shape(const pc::Picture& picture, bool square_pixels)
{
    if (square_pixels || picture.aspect_x <= 0 || picture.aspect_y <= 0)
        return {picture.width, picture.height};
    return {picture.width * picture.aspect_x, picture.height * picture.aspect_y};
}

Rect fit_letterboxed(Size shape, Rect area)
{
    if (shape.width <= 0 || shape.height <= 0 || area.width <= 0 || area.height <= 0)
        return {area.x, area.y, 0, 0};
    // Compare area.width / area.height with shape.width / shape.height without rounding.
    const std::int64_t wide = std::int64_t{area.width} * shape.height;
    // Both products are 64-bit so that large sides cannot overflow. For a 4 x 3 shape in 1000 x
    // 600, 3000 > 2400: the height stays 600, the width becomes 800 and x moves in by 100.
    const std::int64_t tall = std::int64_t{area.height} * shape.width;
    Rect fit = area;
    if (wide > tall)
        fit.width = static_cast<int>(std::llround(static_cast<double>(area.height) * shape.width / shape.height));
    else
        fit.height = static_cast<int>(std::llround(static_cast<double>(area.width) * shape.height / shape.width));
    fit.x = area.x + (area.width - fit.width) / 2;
    fit.y = area.y + (area.height - fit.height) / 2;
    return fit;
}

Size whole_number_factors(Size source, Size target)
{
    if (source.width <= 0 || source.height <= 0)
        return {1, 1};
    // Rounds up so that the scaled source covers the target: 320 to 1000 gives 4. The texture
    // limit wins over covering, at 25 for 320.
    const auto factor = [](int from, int to) {
        const int covering = std::max(1, (to + from - 1) / from);
        return std::min(covering, std::max(1, MaxScaledTextureSide / from));
    };
    return {factor(source.width, target.width), factor(source.height, target.height)};
}

ViewLayout layout_view(Size shape, Size window, bool side_view)
{
    ViewLayout layout;
    layout.side_view = side_view;
    const Rect whole{0, 0, window.width, window.height};
    if (!side_view || shape.height <= 0) {
        layout.picture = fit_letterboxed(shape, whole);
        return layout;
    }
    // A 1600 x 1200 shape gets 800 units beside it, so 2400 x 1200 is fitted as one.
    const int side_units = shape.height * 2 / 3;
    const Rect both = fit_letterboxed({shape.width + side_units, shape.height}, whole);
    const double scale = static_cast<double>(both.height) / shape.height;
    const int picture_width = static_cast<int>(std::lround(shape.width * scale));
    layout.picture = {both.x, both.y, picture_width, both.height};

    const int gap = std::max(2, both.height / 64);
    const Rect column{both.x + picture_width + gap, both.y, both.width - picture_width - gap, both.height};
    const int half = column.height / 2;
    // The halves give up gap / 2 each; the lower takes an odd pixel. Height 601 with gap 9: the
    // palette gets 296, the page 297 from 304 down.
    layout.palette = fit_letterboxed({1, 1}, {column.x, column.y, column.width, half - gap / 2});
    layout.hidden_page = fit_letterboxed(shape, {column.x, column.y + half + gap / 2, column.width, column.height - half - gap / 2});
    return layout;
}

Rect border_band(const Rect& picture, Size window)
{
    const pc::BorderBand band = pc::border_band_around(picture.width, picture.height);
    const int side = band.width;
    const int top = band.height;
    const int left = std::max(picture.x - side, 0);
    const int up = std::max(picture.y - top, 0);
    const int right = std::min(picture.x + picture.width + side, window.width);
    const int down = std::min(picture.y + picture.height + top, window.height);
    return {left, up, std::max(right - left, 0), std::max(down - up, 0)};
}

Size initial_window_size(int scale, bool square_pixels)
{
    const Size logical = square_pixels ? LogicalSquareScreen : LogicalScreen;
    return {logical.width * scale, logical.height * scale};
}

}  // namespace host
