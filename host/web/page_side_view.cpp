#include "page_side_view.h"

#include <emscripten.h>

#include <vector>

#include "vga/vga_report.h"
#include "window/side_view.h"

namespace host {

namespace {

// The page draws the panel and the planes (0x00RRGGBB words, each side x side) and names the
// entry pointed at (-1: none).
EM_JS(void, js_show_side_view,
      (const std::uint32_t* panel, int panel_side, const std::uint32_t* planes, int planes_side, int pointed, int red,
       int green, int blue),
      {
          if (Module.orbiloPage && Module.orbiloPage.showSideView)
              Module.orbiloPage.showSideView(panel, panel_side, planes, planes_side, pointed, red, green, blue);
      });

constexpr pc::Nanoseconds RedrawNs = 100'000'000;

}  // namespace

void PageSideView::point_at_panel(int x, int y)
{
    picture_x_ = picture_y_ = -1;
    const int pointed = panel_dac_index_at(x, y);
    stale_ = stale_ || pointed != pointed_;
    pointed_ = pointed;
}

void PageSideView::point_at_picture(double x, double y)
{
    picture_x_ = x;
    picture_y_ = y;
    stale_ = true;
}

void PageSideView::follow(const pc::Machine& machine, const pc::Picture& picture, bool picture_changed)
{
    if (!open_ || picture.width <= 0 || picture.height <= 0)
        return;
    const pc::Nanoseconds now = machine.now();
    if (!stale_ && !picture_changed && now - drawn_at_ < RedrawNs && now >= drawn_at_)
        return;
    stale_ = false;
    drawn_at_ = now;
    if (picture_x_ >= 0 && picture_x_ < 1 && picture_y_ >= 0 && picture_y_ < 1) {
        const auto x = static_cast<std::size_t>(picture_x_ * picture.width);
        const auto y = static_cast<std::size_t>(picture_y_ * picture.height);
        const std::size_t at = y * static_cast<std::size_t>(picture.width) + x;
        pointed_ = at < picture.indexes.size() ? picture.indexes[at] : -1;
    }
    const pc::Vga& vga = machine.vga();
    const std::vector<std::uint32_t> panel = side_panel(pc::vga_report(vga, picture, vga.frame(), now), picture, pointed_);
    std::vector<std::uint8_t> bytes(4 * pc::VgaPlaneBytes);
    for (unsigned plane = 0; plane < 4; ++plane)
        for (std::uint32_t offset = 0; offset < pc::VgaPlaneBytes; ++offset)
            bytes[plane * pc::VgaPlaneBytes + offset] = vga.plane_byte(plane, static_cast<std::uint16_t>(offset));
    const std::vector<std::uint32_t> planes = planes_view(bytes);
    const pc::DacColor colour = pointed_ >= 0 ? picture.palette[static_cast<std::size_t>(pointed_)] : pc::DacColor{};
    js_show_side_view(panel.data(), SidePanelSide, planes.data(), PlanesSide, pointed_, colour.red, colour.green,
                      colour.blue);
}

}  // namespace host
