#include "picture.h"

#include <algorithm>
#include <array>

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

void Picture::to_rgb32(std::uint32_t* out) const
{
    if (!indexed()) {
        std::copy(rgb.begin(), rgb.end(), out);
        return;
    }
    std::array<std::uint32_t, 256> lookup;
    for (unsigned i = 0; i < 256; ++i) {
        const DacColor& c = palette[i];
        lookup[i] = (std::uint32_t{dac_level_to_8bit(c.red)} << 16) | (std::uint32_t{dac_level_to_8bit(c.green)} << 8) |
                    dac_level_to_8bit(c.blue);
    }
    const std::size_t count = indexes.size();
    const std::uint8_t* in = indexes.data();
    for (std::size_t i = 0; i < count; ++i)
        out[i] = lookup[in[i]];
}

std::vector<std::uint32_t> Picture::to_rgb32() const
{
    std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * height);
    to_rgb32(out.data());
    return out;
}

}  // namespace pc
