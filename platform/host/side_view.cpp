/*
 * Turns a picture's palette into 0x00RRGGBB pixels, one per entry in index order, for a square
 * grid of PaletteGridSide cells a side.
 */
#include "side_view.h"

namespace host {

std::vector<std::uint32_t> palette_grid(const pc::Picture& picture)
{
    std::vector<std::uint32_t> cells(PaletteGridSide * PaletteGridSide);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const pc::DacColor& c = picture.palette[i];
        cells[i] = (std::uint32_t{pc::dac_level_to_8bit(c.red)} << 16) | (std::uint32_t{pc::dac_level_to_8bit(c.green)} << 8) |
                   pc::dac_level_to_8bit(c.blue);
    }
    return cells;
}

}  // namespace host
