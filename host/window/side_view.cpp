#include "side_view.h"

#include <cstdio>

#include "bios/bios_font.h"

namespace host {

namespace {

constexpr std::uint32_t Ink = 0xD0D0D0;
constexpr std::uint32_t Label = 0x80C0FF;
constexpr std::uint32_t Paper = 0x181818;
constexpr std::uint32_t GridLine = 0x282828;
constexpr int CellSide = SidePanelSide / PaletteGridSide;
constexpr int PlaneSide = 256;

void draw_text(std::vector<std::uint32_t>& pixels, int side, int x, int y, const char* text, std::uint32_t colour)
{
    for (; *text != 0; ++text) {
        const unsigned code = static_cast<unsigned char>(*text);
        const std::uint8_t* glyph = code < 128 ? &pc::bios_font_8x8[code * pc::GlyphBytes] : pc::bios_font_no_glyph.data();
        for (int row = 0; row < 8; ++row)
            for (int column = 0; column < 8; ++column)
                if (glyph[row] & (0x80 >> column) && x + column < side && y + row < side)
                    pixels[static_cast<std::size_t>(y + row) * side + x + column] = colour;
        x += 8;
    }
}

}  // namespace

int panel_dac_index_at(int x, int y)
{
    if (x < 0 || x >= SidePanelSide || y < SidePanelGridTop || y >= SidePanelSide)
        return -1;
    // The grid's cells are 8 pixels square, in the lower half: two rows of cells take 16 pixels.
    const int row = (y - SidePanelGridTop) / (CellSide / 2);
    const int column = x / CellSide;
    return row * PaletteGridSide + column;
}

std::vector<std::uint32_t> side_panel(const pc::VgaReport& report, const pc::Picture& picture, int pointed)
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(SidePanelSide) * SidePanelSide, Paper);
    draw_text(pixels, SidePanelSide, 0, 0, "VGA", Label);
    int y = 10;
    for (const auto& line : pc::vga_report_lines(report)) {
        draw_text(pixels, SidePanelSide, 0, y, line.data(), Ink);
        y += 10;
    }
    char dac[64];
    if (pointed >= 0 && pointed < 256) {
        const pc::DacColor& c = picture.palette[pointed];
        std::snprintf(dac, sizeof dac, "DAC %d: %d,%d,%d", pointed, c.red, c.green, c.blue);
    } else {
        std::snprintf(dac, sizeof dac, "DAC (point at a colour)");
    }
    draw_text(pixels, SidePanelSide, 0, SidePanelGridTop - 10, dac, Label);
    // The cells, half as high as wide so that all 256 fit the lower half.
    for (int index = 0; index < 256; ++index) {
        const std::uint32_t colour = pc::dac_color_to_rgb32(picture.palette[index]);
        const int left = (index % PaletteGridSide) * CellSide;
        const int top = SidePanelGridTop + (index / PaletteGridSide) * (CellSide / 2);
        for (int dy = 0; dy < CellSide / 2; ++dy)
            for (int dx = 0; dx < CellSide; ++dx) {
                const bool edge = dx == 0 || dy == 0;
                const bool marked = index == pointed && (dx == 1 || dy == 1 || dx == CellSide - 1 || dy == CellSide / 2 - 1);
                pixels[static_cast<std::size_t>(top + dy) * SidePanelSide + left + dx] =
                    marked ? 0xFFFFFF : edge ? GridLine : colour;
            }
    }
    return pixels;
}

std::vector<std::uint32_t> planes_view(const std::vector<std::uint8_t>& planes)
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(PlanesSide) * PlanesSide, Paper);
    if (planes.size() < 4 * 65536u)
        return pixels;
    for (int plane = 0; plane < 4; ++plane) {
        const int left = (plane % 2) * PlaneSide, top = (plane / 2) * PlaneSide;
        const std::uint8_t* bytes = planes.data() + static_cast<std::size_t>(plane) * 65536;
        for (int y = 0; y < PlaneSide; ++y)
            for (int x = 0; x < PlaneSide; ++x) {
                const std::uint32_t level = bytes[y * PlaneSide + x];
                pixels[static_cast<std::size_t>(top + y) * PlanesSide + left + x] = level << 16 | level << 8 | level;
            }
        const char label[] = {'p', 'l', 'a', 'n', 'e', ' ', static_cast<char>('0' + plane), 0};
        draw_text(pixels, PlanesSide, left + 2, top + 2, label, Label);
    }
    return pixels;
}

}  // namespace host
