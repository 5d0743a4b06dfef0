// The CPU scaler: the same picture the renderer's two steps give, pixels of even size, and only
// the changed rows scaled again.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "window/picture_scaler.h"

namespace {

using host::PictureScaler;
using host::Size;
using host::ViewFilter;

// An independent model of the two steps: replicate each pixel factor times, then sample the
// result bilinearly at the output pixel's centre, clamping at the edges.
double reference_channel(const std::vector<std::uint32_t>& source, Size size, Size target, int x, int y, int shift)
{
    // The factor is the scale rounded up, at least 1: 32 to 101 gives (101 + 31) / 32 = 4, and 32
    // down to 20 gives 1. The replicated picture is therefore never smaller than the target, and
    // the bilinear step only keeps or shrinks it.
    const int fx = std::max(1, (target.width + size.width - 1) / size.width);
    const int fy = std::max(1, (target.height + size.height - 1) / size.height);
    const auto texel = [&](int tx, int ty) {
        // The neighbours u0 + 1 and v0 + 1 can lie one texel past the replicated picture, where
        // the lookup would leave the source row or the vector.
        tx = std::clamp(tx, 0, size.width * fx - 1);
        ty = std::clamp(ty, 0, size.height * fy - 1);
        return static_cast<double>((source[(ty / fy) * size.width + tx / fx] >> shift) & 0xFF);
    };
    // From 72 to 96 wide the factor is 2, so x = 1 gives 1.5 * 144 / 96 - 0.5 = 1.75: a quarter of
    // texel 1 and three quarters of texel 2. The value must not be negative, as the cast below
    // truncates towards zero.
    const double u = std::max(0.0, (x + 0.5) * size.width * fx / target.width - 0.5);
    const double v = std::max(0.0, (y + 0.5) * size.height * fy / target.height - 0.5);
    const int u0 = static_cast<int>(u), v0 = static_cast<int>(v);
    const double a = u - u0, b = v - v0;
    return (1 - a) * (1 - b) * texel(u0, v0) + a * (1 - b) * texel(u0 + 1, v0) + (1 - a) * b * texel(u0, v0 + 1) +
           a * b * texel(u0 + 1, v0 + 1);
}

// Each channel has its own formula, so swapped channels or a shifted row change the values. Pixel
// (2, 3) has red 74 + 33 = 107, green 2 ^ 3 = 1 and blue 6, which is 0x6B0106.
std::vector<std::uint32_t> test_card(Size size)
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(size.width) * size.height);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
            pixels[y * size.width + x] = ((x * 37 + y * 11) & 0xFF) << 16 | ((x ^ y) & 0xFF) << 8 | ((x * y) & 0xFF);
    return pixels;
}

TEST(PictureScaler, MatchesReplicateThenBilinearWithinALevelAndAHalf)
{
    // The sizes lead the model to different factors: 32 x 20 is replicated 3 by 4 times for 96 x
    // 72, 2 by 3 for 64 x 48, and not at all for 20 x 15.
    const struct {
        const char* what;
        Size size;
        Size target;
    } cases[] = {
        {"13h at 4:3, 960 x 720", {32, 20}, {96, 72}},
        {"13h at 4:3, 640 x 480", {32, 20}, {64, 48}},
        {"13h at 4:3, 1280 x 960", {32, 20}, {128, 96}},
        {"an odd width three times across", {33, 20}, {99, 72}},
        {"text shrunk from twice", {72, 40}, {96, 72}},
        {"odd window", {32, 20}, {101, 59}},
        {"smaller than the picture", {32, 20}, {20, 15}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint32_t> source = test_card(c.size);
        PictureScaler scaler;
        scaler.scale(source.data(), c.size, c.target, ViewFilter::smooth);
        const std::vector<std::uint32_t>& out = scaler.output();
        // The reference is a double, so the unsigned channel is converted before the subtraction
        // and a value below the reference does not wrap.
        double worst = 0;
        for (int y = 0; y < c.target.height; ++y)
            for (int x = 0; x < c.target.width; ++x)
                for (int shift : {0, 8, 16})
                    worst = std::max(worst, std::abs(((out[y * c.target.width + x] >> shift) & 0xFF) -
                                                     reference_channel(source, c.size, c.target, x, y, shift)));
        EXPECT_LE(worst, 1.5);  // two rounded 8-bit blends
    }
}

TEST(PictureScaler, EachSourcePixelGetsTheSameWidthToWithinOneBlendedPixel)
{
    // 200 rows into 720: 3.6 output rows a source row. Count the rows that show each source row
    // alone; at most one blended row lies between two neighbours.
    const std::vector<PictureScaler::Tap> taps = PictureScaler::taps(200, 720, ViewFilter::smooth);
    std::vector<int> pure(200, 0);
    int blended_run = 0;
    for (const PictureScaler::Tap& t : taps) {
        if (t.weight == 0) {
            ++pure[t.first];
            blended_run = 0;
        } else {
            EXPECT_EQ(t.second, t.first + 1);
            // Counting before comparing makes the second blended row in succession fail.
            EXPECT_LE(++blended_run, 1);
        }
    }
    for (int row = 0; row < 200; ++row) {
        // By the model above, 800 replicated rows shrink to 720. Output row 3 lands at 3.5 * 800 /
        // 720 - 0.5 = 3.39, between texels 3 and 4, so it blends source rows 0 and 1 and leaves
        // row 0 alone on output rows 0 to 2.
        EXPECT_GE(pure[row], 2) << row;
        EXPECT_LE(pure[row], 4) << row;
    }
    // An exact whole-number scale blends nothing.
    for (const PictureScaler::Tap& t : PictureScaler::taps(320, 960, ViewFilter::smooth))
        EXPECT_EQ(t.weight, 0);
}

TEST(PictureScaler, NearestPicksOneSourcePixelPerOutputPixel)
{
    const std::vector<PictureScaler::Tap> taps = PictureScaler::taps(200, 720, ViewFilter::nearest);
    std::vector<int> count(200, 0);
    for (std::size_t i = 0; i < taps.size(); ++i) {
        EXPECT_EQ(taps[i].weight, 0);
        if (i > 0) {
            EXPECT_LE(taps[i - 1].first, taps[i].first);
        }
        ++count[taps[i].first];
    }
    // A minimum of 3 also shows that no source row is skipped. With 720 taps, 120 rows shown 4
    // times and 80 shown 3 times make up the total.
    EXPECT_EQ(*std::min_element(count.begin(), count.end()), 3);
    EXPECT_EQ(*std::max_element(count.begin(), count.end()), 4);
}

TEST(PictureScaler, RescalesOnlyTheRowsThatChanged)
{
    const Size size{32, 20};
    const Size target{96, 72};
    std::vector<std::uint32_t> source = test_card(size);
    PictureScaler scaler;
    scaler.scale(source.data(), size, target, ViewFilter::smooth);
    EXPECT_EQ(scaler.changed_rows(), (std::vector<PictureScaler::RowRun>{{0, 72}}));

    scaler.scale(source.data(), size, target, ViewFilter::smooth);
    EXPECT_TRUE(scaler.changed_rows().empty());

    source[10 * size.width + 5] = 0xFFFFFF;  // row 10 shows on output rows 36 to 39, blended at the edges
    // The source was edited in place and its address is the same as before, so the change can only
    // be found from the pixels.
    scaler.scale(source.data(), size, target, ViewFilter::smooth);
    ASSERT_EQ(scaler.changed_rows().size(), 1u);
    const PictureScaler::RowRun run = scaler.changed_rows()[0];
    EXPECT_LE(run.first, 36);
    // The end is exclusive: 40 covers output row 39. The limit of 6 rows below leaves room for two
    // more than the four needed.
    EXPECT_GE(run.end, 40);
    EXPECT_LE(run.end - run.first, 6);

    PictureScaler fresh;
    fresh.scale(source.data(), size, target, ViewFilter::smooth);
    EXPECT_EQ(scaler.output(), fresh.output());
}

TEST(PictureScaler, WritesStraightIntoTheCallersRowsOnlyWhereTheyChanged)
{
    // Rows wider than the place (a surface's pitch), with a margin that must stay untouched.
    const Size size{32, 20};
    const Size target{101, 59};
    // Counted in pixels: 110 - 101 leaves 9 margin pixels after each row.
    constexpr std::ptrdiff_t Pitch = 110;
    constexpr std::uint32_t Margin = 0xABCDEF;
    std::vector<std::uint32_t> rows(static_cast<std::size_t>(Pitch) * target.height, Margin);
    std::vector<std::uint32_t> source = test_card(size);
    PictureScaler scaler;
    scaler.scale_into(source.data(), size, target, ViewFilter::smooth, {rows.data(), Pitch}, false);
    const std::vector<std::uint32_t> before = rows;
    source[7 * size.width + 3] = 0x123456;
    // The last source pixel, where there is no right or lower neighbour to blend with. Rows 7 and
    // 19 are far enough apart to give two separate runs.
    source[19 * size.width + 31] = 0xFFFFFF;
    scaler.scale_into(source.data(), size, target, ViewFilter::smooth, {rows.data(), Pitch}, false);
    EXPECT_EQ(scaler.changed_rows().size(), 2u);
    // The areas said to be rewritten hold every pixel that changed, and little more.
    std::vector<bool> in_area(rows.size(), false);
    std::size_t area_pixels = 0;
    for (const host::Rect& area : scaler.changed_areas()) {
        area_pixels += static_cast<std::size_t>(area.width) * area.height;
        for (int y = area.y; y < area.y + area.height; ++y)
            for (int x = area.x; x < area.x + area.width; ++x)
                in_area[y * Pitch + x] = true;
    }
    // The check goes one way: an area may include pixels that kept their value, but a change
    // outside the areas fails, in the margin too.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i] != before[i]) {
            ASSERT_TRUE(in_area[i]) << i % Pitch << ", " << i / Pitch;
        }
    }
    // The limit is 101 * 59 / 8 = 744 pixels.
    EXPECT_LT(area_pixels, static_cast<std::size_t>(target.width) * target.height / 8);

    PictureScaler fresh;
    fresh.scale(source.data(), size, target, ViewFilter::smooth);
    for (int y = 0; y < target.height; ++y) {
        for (int x = 0; x < Pitch; ++x) {
            // The fresh output is packed at 101 pixels a row while the caller's rows are 110
            // apart, so the two need different indexes.
            const std::uint32_t want = x < target.width ? fresh.output()[y * target.width + x] : Margin;
            ASSERT_EQ(rows[y * Pitch + x], want) << x << ", " << y;
        }
    }
}

}  // namespace
