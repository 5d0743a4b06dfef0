#pragma once
// Scaling the picture to its place in the window on the CPU, for hosts whose renderer has no
// graphics hardware behind it (a virtual display, a software rasterizer), where drawing a whole
// window of textured pixels every host frame would cost far more than the emulation.
//
// It gives what the renderer's two steps give: nearest-neighbour by whole numbers, then a linear
// blend down to the place (texel centres as a GPU samples them), or nearest-neighbour alone.
// Each source row is scaled across once; output rows are copies of those, or a blend of two
// neighbours where a row boundary falls inside an output pixel. Only the rows that changed since
// the last picture of the same size are scaled again, and only their output rows rewritten: a
// frame of the demo changes a few dozen rows at most.

#include <cstdint>
#include <vector>

#include "options.h"
#include "view_layout.h"

namespace host {

class PictureScaler {
public:
    // Scales source (size.width x size.height pixels 0x00RRGGBB) to target; the result stays in
    // output() until the next call.
    void scale(const std::uint32_t* source, Size size, Size target, ViewFilter filter);
    const std::vector<std::uint32_t>& output() const { return output_; }
    Size target() const { return target_; }
    // The runs of output rows [first, end) that the last call rewrote, in order.
    struct RowRun {
        int first = 0;
        int end = 0;
        bool operator==(const RowRun&) const = default;
    };
    const std::vector<RowRun>& changed_rows() const { return changed_; }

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
    Size size_;
    Size target_;
    ViewFilter filter_ = ViewFilter::smooth;
    // The column taps split for the inner loop; a blend always mixes a pixel with the next one.
    std::vector<std::int32_t> column_first_;
    std::vector<std::uint16_t> column_weight_;
    std::vector<Tap> rows_;
    std::vector<std::uint32_t> previous_;  // the source of the last call
    std::vector<bool> row_changed_;        // source rows that differ from previous_
    std::vector<std::uint32_t> across_;    // each source row scaled across
    std::vector<std::uint32_t> output_;
    std::vector<RowRun> changed_;
};

}  // namespace host
