#pragma once
// Scanned-out pictures made by hand, for the writers' tests.

#include <cstdint>

#include "vga/picture.h"
#include "vga/vga_dac.h"

// A mode 13h picture of one index throughout, in the default palette.
inline pc::Picture mode_13h_picture(std::uint8_t fill = 0)
{
    pc::Picture picture;
    picture.kind = pc::PictureKind::mode_13h;
    picture.width = 320;
    picture.height = 200;
    picture.aspect_x = 5;
    picture.aspect_y = 6;
    picture.indexes.assign(320 * 200, fill);
    picture.palette = pc::vga_default_palette();
    return picture;
}
