#pragma once
// The side view's pictures: what the program cannot see on screen, drawn from a frame without
// touching the emulated machine. No SDL here, so the page draws the same pixels.
//
// The panel: the VGA's state as labelled lines of the ROM font above the DAC, 16 x 16 cells of
// its 256 colours (colour 0 top left, 15 top right, 255 bottom right), with the index and levels
// of the one under the pointer. The planes: the four 64 KB planes of display memory as grey, two
// by two, each labelled, for the modes that keep no second page to show instead.

#include <cstdint>
#include <vector>

#include "vga/picture.h"
#include "vga/vga_report.h"

namespace host {

constexpr int PaletteGridSide = 16;
constexpr int SidePanelSide = 256;     // the panel is square, in its own pixels
constexpr int SidePanelGridTop = 128;  // the DAC's cells fill the lower half, 8 pixels each
constexpr int PlanesSide = 512;        // the planes view: four of 256 x 256 bytes

// The DAC entry at a point of the panel (in its pixels), or -1 outside the grid.
int panel_dac_index_at(int x, int y);
// 0x00RRGGBB pixels, SidePanelSide squared; pointed: the DAC entry under the pointer, or -1.
std::vector<std::uint32_t> side_panel(const pc::VgaReport& report, const pc::Picture& picture, int pointed);
// 0x00RRGGBB pixels, PlanesSide squared, from the four planes' bytes (plane p's byte at offset o
// at planes[p * 65536 + o]).
std::vector<std::uint32_t> planes_view(const std::vector<std::uint8_t>& planes);

}  // namespace host
