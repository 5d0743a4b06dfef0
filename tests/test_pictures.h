#pragma once
// Scanned-out pictures made by hand, for the writers' tests.

#include <cstdint>

#include "vga/picture.h"
#include "vga/vga_dac.h"

// A frame serial no picture made before has: a writer takes pictures of one serial as the same.
inline std::uint64_t fresh_serial()
{
    static std::uint64_t serial = 1'000'000;
    return ++serial;
}

// A picture changed by hand is a new frame.
inline pc::Picture& renewed(pc::Picture& picture)
{
    picture.serial = fresh_serial();
    return picture;
}

// A mode 13h picture of one index throughout, in the default palette.
inline pc::Picture mode_13h_picture(std::uint8_t fill = 0)
{
    pc::Picture picture;
    picture.serial = fresh_serial();
    picture.kind = pc::PictureKind::mode_13h;
    picture.width = 320;
    picture.height = 200;
    picture.aspect_x = 5;
    picture.aspect_y = 6;
    picture.indexes.assign(320 * 200, fill);
    picture.palette = pc::vga_default_palette();
    return picture;
}

// A 720 x 400 text screen of DAC register 0 in the text mode's palette, with blank cells.
inline pc::Picture text_picture()
{
    pc::Picture picture;
    picture.serial = fresh_serial();
    picture.kind = pc::PictureKind::text;
    picture.width = 720;
    picture.height = 400;
    picture.aspect_x = 20;
    picture.aspect_y = 27;
    picture.indexes.assign(720 * 400, 0);
    picture.palette = pc::ega_text_palette();
    picture.text_cells.assign(80 * 25 * 2, 0);
    return picture;
}
