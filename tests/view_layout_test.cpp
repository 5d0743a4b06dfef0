// Where the window puts the picture: its 4:3 shape, the letterbox, the whole-number factors of the
// sharp first scaling step and the side view.

#include <gtest/gtest.h>

#include "window/view_layout.h"

namespace {

using host::Rect;
using host::Size;

// Checks the arithmetic that places an emulated picture in a host window, using pictures that
// carry only a size and a pixel aspect. A shape from display_shape feeds fit_letterboxed or
// layout_view, which return rectangles in window coordinates, while whole_number_factors and
// initial_window_size are checked on plain numbers. The tests share no state, so they can run in
// any order.
pc::Picture picture_of(int width, int height, int aspect_x, int aspect_y)
{
    pc::Picture picture;
    picture.width = width, picture.height = height;
    picture.aspect_x = aspect_x, picture.aspect_y = aspect_y;
    return picture;
}

// The right and bottom edges are exclusive, so a rectangle flush with the window's border still
// counts as inside.
bool inside(const Rect& inner, Size outer)
{
    return inner.x >= 0 && inner.y >= 0 && inner.x + inner.width <= outer.width && inner.y + inner.height <= outer.height;
}

TEST(ViewLayout, EveryModeFillsAFourByThreeScreenUnlessPixelsAreSquare)
{
    // The aspects are those the VGA scan-out gives each kind of picture.
    const struct {
        const char* what;
        pc::Picture picture;
        // The shape expected with square pixels: the raw pixel size, with the aspect left out.
        Size square;
    } cases[] = {
        {"mode 13h", picture_of(320, 200, 5, 6), {320, 200}},
        {"mode Z", picture_of(320, 400, 5, 3), {320, 400}},
        {"text", picture_of(720, 400, 20, 27), {720, 400}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Size shape = host::display_shape(c.picture, false);
        // Multiplying crosswise compares the ratio without division or rounding. Mode 13h gives
        // 320 x 5 to 200 x 6, or 1600 to 1200, which is 4:3; text gives 720 x 20 to 400 x 27, or
        // 14400 to 10800, the same ratio.
        EXPECT_EQ(std::int64_t{shape.width} * 3, std::int64_t{shape.height} * 4);
        EXPECT_EQ(host::display_shape(c.picture, true), c.square);
        // In the default window the picture fills it exactly: no letterbox.
        const Rect fit = host::fit_letterboxed(shape, {0, 0, 960, 720});
        EXPECT_EQ(fit, (Rect{0, 0, 960, 720}));
    }
}

TEST(ViewLayout, LetterboxCentresThePictureInWideAndTallWindows)
{
    // Height is the limit here: 1080 x 4 / 3 = 1440 wide, and the 480 columns left over split into
    // 240 on each side.
    EXPECT_EQ(host::fit_letterboxed({4, 3}, {0, 0, 1920, 1080}), (Rect{240, 0, 1440, 1080}));
    EXPECT_EQ(host::fit_letterboxed({4, 3}, {0, 0, 800, 1000}), (Rect{0, 200, 800, 600}));
    // The target's own origin must be added: 320 wide gives 200 high, the 40 spare rows leave 20
    // above, and 20 + 20 puts the top at 40.
    EXPECT_EQ(host::fit_letterboxed({16, 10}, {10, 20, 320, 240}), (Rect{10, 40, 320, 200}));
    // A target with no width must give an empty picture.
    EXPECT_EQ(host::fit_letterboxed({4, 3}, {0, 0, 0, 500}).width, 0);
}

TEST(ViewLayout, WholeNumberFactorsCoverTheTargetAndStayWithinTextureLimits)
{
    // 320 x 200 into 960 x 720: 3 across exactly, rows of 3.6 pixels come from 4 and shrink.
    EXPECT_EQ(host::whole_number_factors({320, 200}, {960, 720}), (Size{3, 4}));
    EXPECT_EQ(host::whole_number_factors({720, 400}, {960, 720}), (Size{2, 2}));
    // A target smaller than the picture still gets a factor of 1, never 0.
    EXPECT_EQ(host::whole_number_factors({320, 200}, {100, 50}), (Size{1, 1}));
    // Rounding up alone would ask for 313 by 500, a texture of 100160 by 100000 pixels, so the
    // size limit has to win over covering the target.
    const Size huge = host::whole_number_factors({320, 200}, {100000, 100000});
    EXPECT_LE(huge.width * 320, host::MaxScaledTextureSide);
    EXPECT_LE(huge.height * 200, host::MaxScaledTextureSide);
}

TEST(ViewLayout, SideViewSitsBesideThePictureInsideTheWindow)
{
    const Size shape = host::display_shape(picture_of(320, 400, 5, 3), false);
    for (const Size window : {Size{960, 720}, Size{1920, 1080}, Size{640, 1000}}) {
        SCOPED_TRACE(testing::Message() << window.width << " x " << window.height);
        const host::ViewLayout layout = host::layout_view(shape, window, true);
        for (const Rect& r : {layout.picture, layout.palette, layout.hidden_page})
            EXPECT_TRUE(inside(r, window));
        // Whole-pixel rectangles can't always hit 4:3 exactly, hence a tolerance instead of the
        // exact test used for shapes.
        EXPECT_NEAR(layout.picture.width * 3.0 / (layout.picture.height * 4.0), 1.0, 0.01);
        EXPECT_EQ(layout.palette.width, layout.palette.height);
        // With the - 1, the palette may start right at the picture's exclusive right edge but may
        // not overlap it.
        EXPECT_GT(layout.palette.x, layout.picture.x + layout.picture.width - 1);
        EXPECT_GT(layout.hidden_page.y, layout.palette.y + layout.palette.height - 1);
        EXPECT_NEAR(layout.hidden_page.width * 3.0 / (layout.hidden_page.height * 4.0), 1.0, 0.02);
    }
    const host::ViewLayout alone = host::layout_view(shape, {960, 720}, false);
    EXPECT_EQ(alone.picture, (Rect{0, 0, 960, 720}));
}

TEST(ViewLayout, InitialWindowIsTheScaleTimesTheLogicalScreen)
{
    // Scale 3 of a 320 x 240 logical screen is 960 x 720; with square pixels the screen is 320 x
    // 200, so scale 2 gives 640 x 400.
    EXPECT_EQ(host::initial_window_size(3, false), (Size{960, 720}));
    EXPECT_EQ(host::initial_window_size(2, true), (Size{640, 400}));
}

}  // namespace

namespace {

TEST(ViewLayout, BorderBandIsAboutACharacterWideAndStaysInTheWindow)
{
    // A 960 x 720 picture centred in 1280 x 800: 12 pixels each side, 12 above and below.
    EXPECT_EQ(host::border_band({160, 40, 960, 720}, {1280, 800}), (host::Rect{148, 28, 984, 744}));
    // Filling the window, the band is the picture's own area (the picture covers it).
    EXPECT_EQ(host::border_band({0, 0, 640, 480}, {640, 480}), (host::Rect{0, 0, 640, 480}));
}

}  // namespace
