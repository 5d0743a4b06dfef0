#pragma once
// The side view's pictures: what the program cannot see on screen, drawn from a frame without
// touching the emulated machine. No SDL here.

#include <cstdint>
#include <vector>

#include "vga/picture.h"

namespace host {

constexpr int PaletteGridSide = 16;  // 16 x 16 cells, colour 0 top left, 15 top right, 255 bottom right

// The 256 colours of the DAC as one 0x00RRGGBB pixel each, row by row.
std::vector<std::uint32_t> palette_grid(const pc::Picture& picture);

}  // namespace host
