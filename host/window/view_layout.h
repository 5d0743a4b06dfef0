#pragma once
// Where the window puts the emulated picture: the shape it had on a VGA monitor, letterboxed into
// the window, and the side view beside it. Geometry only, in output pixels; no SDL here.
//
// Every mode the model scans out filled the same 4:3 monitor: 320 x 200 has its rows doubled,
// 320 x 400 and 720 x 400 have pixels taller than wide. The picture carries that pixel aspect.

#include <cstdint>

#include "vga/picture.h"

namespace host {

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Rect&) const = default;
};

constexpr Size LogicalScreen{320, 240};        // the 4:3 area one window scale step stands for
constexpr Size LogicalSquareScreen{320, 200};  // the same with square pixels
constexpr int MaxScaledTextureSide = 8192;

// The picture's shape on screen, in arbitrary units: 4:3 for a VGA mode, or the pixel grid itself
// with square pixels.
Size display_shape(const pc::Picture& picture, bool square_pixels);

// The largest rectangle of the given shape inside area, centred (the rest is the letterbox).
Rect fit_letterboxed(Size shape, Rect area);

// Whole-number factors, at least 1 each way, that scale source up to cover target: the sharp
// first step of scaling; the second step then only shrinks it a little to the target.
Size whole_number_factors(Size source, Size target);

struct ViewLayout {
    Rect picture;
    bool side_view = false;
    Rect palette;      // with the side view: a square for the 16 x 16 grid of colours
    Rect hidden_page;  // with the side view: a box of the picture's shape for the page not shown
};

// The picture alone fills the window; with the side view, picture and a column beside it (two
// thirds of the picture's height wide: the palette above, the hidden page below) are letterboxed
// together.
ViewLayout layout_view(Size shape, Size window, bool side_view);

Size initial_window_size(int scale, bool square_pixels);

// The overscan band a VGA monitor showed around the picture in the border colour
// (pc::border_band_around of the picture's size on screen), kept inside the window.
Rect border_band(const Rect& picture, Size window);

}  // namespace host
