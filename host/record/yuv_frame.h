#pragma once
// The emulated picture as one video frame of fixed size: Y'CbCr 4:2:0 (BT.601, studio range),
// planes Y, Cb, Cr one after another, chroma sited in the middle of each 2 x 2 block.
//
// Every picture is scaled nearest-neighbour to 640 x 400, the dots of the VGA's 400-line raster,
// whose pixels are 5:6 on a 4:3 monitor. So the frame keeps one size when the mode changes:
// a mode 13h pixel becomes a 2 x 2 block (whose chroma is then exactly its own), a mode Z pixel
// 2 x 1, and the 720-dot text screen loses one dot column in nine, the ninth column of each
// character cell, as an 8-dot font shows it.

#include <cstdint>

#include "picture.h"

namespace host {

constexpr int VideoWidth = 640;
constexpr int VideoHeight = 400;
constexpr int VideoAspectX = 5;  // a pixel's width to height on a 4:3 screen
constexpr int VideoAspectY = 6;
constexpr std::size_t VideoFrameBytes = VideoWidth * VideoHeight * 3 / 2;

// Writes VideoFrameBytes bytes to frame. When previous is the picture that frame already holds,
// what did not change may be left as it is.
void render_yuv420(const pc::Picture& picture, std::uint8_t* frame, const pc::Picture* previous = nullptr);

}  // namespace host
