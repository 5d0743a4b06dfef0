#pragma once
// The emulated picture as one video frame of fixed size: Y'CbCr 4:2:0 (BT.601, studio range),
// planes Y, Cb, Cr one after another, chroma sited in the middle of each 2 x 2 block.
//
// Every picture is scaled nearest-neighbour to one size, so the frame keeps it when the mode
// changes. The usual size is 640 x 400, the dots of the VGA's 400-line raster, whose pixels are
// 5:6 on a 4:3 monitor: a mode 13h pixel becomes a 2 x 2 block (whose chroma is then exactly its
// own), a mode Z pixel 2 x 1, and the 720-dot text screen loses one dot column in nine, the ninth
// column of each character cell, as an 8-dot font shows it. For players that ignore the sample
// aspect there are 4:3 sizes of square pixels: 960 x 720 (a mode 13h pixel 3 wide and 3 or 4
// high) and 640 x 480 (2 wide, 2 or 3 high).

#include <cstddef>
#include <cstdint>

#include "vga/picture.h"

namespace host {

struct VideoShape {
    int width = 640;
    int height = 400;
    int aspect_x = 5;  // a pixel's width to height on a 4:3 screen
    int aspect_y = 6;
    // The overscan band at each side that width and height include (with_border_band).
    int band_width = 0;
    int band_height = 0;
    constexpr std::size_t frame_bytes() const { return static_cast<std::size_t>(width) * height * 3 / 2; }
    bool operator==(const VideoShape&) const = default;
};

constexpr VideoShape VgaRasterVideo{640, 400, 5, 6};
constexpr VideoShape SquarePixelVideo{960, 720, 1, 1};
constexpr VideoShape SmallSquarePixelVideo{640, 480, 1, 1};

// The shape grown by the overscan band a monitor showed around it (pc::border_band_around).
constexpr VideoShape with_border_band(VideoShape shape)
{
    const pc::BorderBand band = pc::border_band_around(shape.width, shape.height);
    return {shape.width + 2 * band.width,
            shape.height + 2 * band.height,
            shape.aspect_x,
            shape.aspect_y,
            band.width,
            band.height};
}

// The pixel of a source line of `length` pixels, `band` of them overscan at each end, that
// sample `at` of an output line of out_length with out_band at each end shows: band to band and
// picture to picture, nearest-neighbour. With no bands, at * length / out_length.
constexpr int sampled_pixel(int at, int out_length, int out_band, int length, int band)
{
    if (out_band <= 0 || band <= 0)
        return static_cast<int>(static_cast<std::int64_t>(at) * length / out_length);
    const int out_inner = out_length - 2 * out_band;
    const int inner = length - 2 * band;
    if (at < out_band)
        return at * band / out_band;
    if (at >= out_band + out_inner)
        return band + inner + (at - out_band - out_inner) * band / out_band;
    return band + static_cast<int>(static_cast<std::int64_t>(at - out_band) * inner / out_inner);
}

constexpr int VideoWidth = VgaRasterVideo.width;
constexpr int VideoHeight = VgaRasterVideo.height;
constexpr std::size_t VideoFrameBytes = VgaRasterVideo.frame_bytes();

// Writes shape.frame_bytes() bytes to frame. When previous is the picture that frame already
// holds, what did not change may be left as it is.
void render_yuv420(const pc::Picture& picture, VideoShape shape, std::uint8_t* frame,
                   const pc::Picture* previous = nullptr);
inline void render_yuv420(const pc::Picture& picture, std::uint8_t* frame, const pc::Picture* previous = nullptr)
{
    render_yuv420(picture, VgaRasterVideo, frame, previous);
}

}  // namespace host
