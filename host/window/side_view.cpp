/*
 * Flattens the palette into a square of pixels: entry 35 lands in row 2, column 3.
 */
#include "side_view.h"

namespace host {

std::vector<std::uint32_t> palette_grid(const pc::Picture& picture)
{
    std::vector<std::uint32_t> cells(PaletteGridSide * PaletteGridSide);
    for (std::size_t i = 0; i < cells.size(); ++i)
        cells[i] = pc::dac_color_to_rgb32(picture.palette[i]);
    return cells;
}

}  // namespace host
