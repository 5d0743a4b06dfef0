#include "vga/picture.h"

#include <algorithm>
#include <array>

#include "vga/palette_lookup.h"

namespace pc {

std::string_view picture_kind_name(PictureKind kind)
{
    switch (kind) {
    case PictureKind::mode_13h:
        return "13h";
    case PictureKind::mode_z:
        return "Z";
    case PictureKind::text_80x25:
        return "text";
    case PictureKind::unsupported:
        break;
    }
    return "unsupported";
}

bool same_picture(const Picture& a, const Picture& b)
{
    return a.kind == b.kind && a.width == b.width && a.height == b.height && a.aspect_x == b.aspect_x &&
           a.aspect_y == b.aspect_y && a.indexes == b.indexes && a.palette == b.palette && a.rgb == b.rgb;
}

void Picture::to_rgb32(std::uint32_t* out) const
{
    if (!indexed() || indexes.empty()) {
        std::copy(rgb.begin(), rgb.end(), out);
        return;
    }
    std::array<std::uint32_t, 256> lookup;
    for (unsigned i = 0; i < 256; ++i)
        lookup[i] = dac_color_to_rgb32(palette[i]);
    look_up_rgb32(indexes.data(), indexes.size(), lookup.data(), out);
}

std::vector<std::uint32_t> Picture::to_rgb32() const
{
    std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height);
    to_rgb32(out.data());
    return out;
}

}  // namespace pc
