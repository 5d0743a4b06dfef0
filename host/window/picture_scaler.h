#pragma once
// Scaling the picture to its place in the window on the CPU, for hosts whose renderer has no
// graphics hardware behind it (a virtual display, a software rasterizer), where drawing a whole
// window of textured pixels every host frame would cost far more than the emulation.
//
// It gives what the renderer's two steps give: nearest-neighbour by whole numbers, then a linear
// blend down to the place (texel centres as a GPU samples them), or nearest-neighbour alone.
// Each source row is scaled across once; output rows are copies of those, or a blend of two
// neighbours where a row boundary falls inside an output pixel. Only the rows that changed since
// the last picture of the same size are scaled again, and of their output rows only the columns
// below the changed sixteenths of the row are rewritten: a frame of the demo changes a few dozen
// rows at most, and about a fifth of each of those.
//
// The output rows can be the caller's (the window's own surface), so that nothing is drawn twice.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "options/options.h"
#include "view_layout.h"

namespace host {

class PictureScaler {
public:
    // Rows of 0x00RRGGBB pixels, pitch pixels apart.
    struct Rows {
        std::uint32_t* pixels = nullptr;
        std::ptrdiff_t pitch = 0;
        bool operator==(const Rows&) const = default;
    };

    // Scales source (size.width x size.height pixels 0x00RRGGBB) to target; the result stays in
    // output() until the next call.
    void scale(const std::uint32_t* source, Size size, Size target, ViewFilter filter);
    // The same into rows the caller owns (target.height rows of target.width pixels), which must
    // still hold what the last call wrote there; whole: they do not, so every row is written.
    void scale_into(const std::uint32_t* source, Size size, Size target, ViewFilter filter, Rows out, bool whole);
    const std::vector<std::uint32_t>& output() const { return output_; }
    Size target() const { return target_; }
    // The runs of output rows [first, end) that the last call rewrote, in order.
    struct RowRun {
        int first = 0;
        int end = 0;
        bool operator==(const RowRun&) const = default;
    };
    const std::vector<RowRun>& changed_rows() const { return changed_; }
    // The rectangles of output pixels that the last call rewrote: a row's pixels are rewritten
    // only across the columns whose source pixels changed, to within a sixteenth of its width.
    const std::vector<Rect>& changed_areas() const { return areas_; }

    // Where output pixel i of an axis samples: the first source pixel, the second, and the
    // second's weight out of 256.
    struct Tap {
        int first = 0;
        int second = 0;
        int weight = 0;
        bool operator==(const Tap&) const = default;
    };
    static std::vector<Tap> taps(int source, int target, ViewFilter filter);

private:
    void scale_across(const std::uint32_t* in, std::uint32_t* across) const;

    Size size_;
    Size target_;
    ViewFilter filter_ = ViewFilter::smooth;
    Rows rows_out_;
    // Each output column takes this source pixel; the blended ones are then mixed with the next.
    std::vector<std::int32_t> column_first_;
    struct BlendedColumn {
        std::int32_t x = 0;
        std::int32_t weight = 0;
    };
    std::vector<BlendedColumn> blended_columns_;
    int repeat_ = 0;  // each source pixel taken this many times across, none blended; 0: the table
    std::vector<Tap> rows_;
    std::vector<std::uint32_t> previous_;  // the source of the last call
    // The source columns split in tiles: which of them changed in each source row (a bit each),
    // and the output columns each tile's pixels reach.
    static constexpr int MostTiles = 16;
    int tiles_ = 0;
    std::vector<std::int32_t> tile_start_;  // tiles_ + 1 source columns
    struct Span {
        int first = 0;
        int end = 0;
    };
    std::vector<Span> tile_spans_;
    std::vector<std::uint32_t> row_tiles_;
    std::vector<std::uint32_t> across_;    // two source rows scaled across
    std::vector<std::uint32_t> output_;
    std::vector<RowRun> changed_;
    std::vector<Rect> areas_;
};

}  // namespace host
