#include "vga/picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "vga/palette_lookup.h"

namespace pc {

std::string_view picture_kind_name(PictureKind kind)
{
    switch (kind) {
    case PictureKind::mode_13h:
        return "13h";
    case PictureKind::mode_z:
        return "Z";
    case PictureKind::planar_16:
        return "16c";
    case PictureKind::text:
        return "text";
    case PictureKind::blank:
        break;
    }
    return "blank";
}

std::string picture_geometry_name(const Picture& picture)
{
    const std::string kind(picture_kind_name(picture.kind));
    const bool classic_rate = std::fabs(picture.frame_hz - VgaClassicFrameHz) < 0.005;
    const auto sized = [&](int width, int height) { return picture.width == width && picture.height == height; };
    const bool classic = classic_rate && ((picture.kind == PictureKind::mode_13h && sized(320, 200)) ||
                                          (picture.kind == PictureKind::mode_z && sized(320, 400)) ||
                                          (picture.kind == PictureKind::text && sized(720, 400)));
    if (classic)
        return kind;
    char geometry[64];
    std::snprintf(geometry, sizeof geometry, ":%dx%d@%.2f", picture.width, picture.height, picture.frame_hz);
    return kind + geometry;
}

Picture with_border(const Picture& picture)
{
    const BorderBand band = border_band_around(picture.width, picture.height);
    Picture framed;
    framed.kind = picture.kind;
    framed.width = picture.width + 2 * band.width;
    framed.height = picture.height + 2 * band.height;
    framed.aspect_x = picture.aspect_x;
    framed.aspect_y = picture.aspect_y;
    framed.frame_hz = picture.frame_hz;
    framed.serial = picture.serial;
    framed.palette = picture.palette;
    framed.border = picture.border;
    framed.band_width = band.width;
    framed.band_height = band.height;
    framed.text_cells = picture.text_cells;
    framed.indexes.assign(static_cast<std::size_t>(framed.width) * framed.height, picture.border);
    if (picture.indexes.size() == static_cast<std::size_t>(picture.width) * picture.height)
        for (int y = 0; y < picture.height; ++y)
            std::copy_n(picture.indexes.begin() + static_cast<std::ptrdiff_t>(y) * picture.width, picture.width,
                        framed.indexes.begin() + static_cast<std::ptrdiff_t>(y + band.height) * framed.width +
                            band.width);
    return framed;
}

void Picture::to_rgb32(std::uint32_t* out) const
{
    std::array<std::uint32_t, 256> lookup;
    for (unsigned i = 0; i < 256; ++i)
        lookup[i] = dac_color_to_rgb32(palette[i]);
    look_up_rgb32(indexes.data(), indexes.size(), lookup.data(), out);
}

std::vector<std::uint32_t> Picture::to_rgb32() const
{
    std::vector<std::uint32_t> out;
    to_rgb32(out);
    return out;
}

void Picture::to_rgb32(std::vector<std::uint32_t>& out) const
{
    out.resize(indexes.size());
    to_rgb32(out.data());
}

}  // namespace pc
