#pragma once
// pcx_check.h: what the PCX loader cannot say itself, since it takes any file: whether the
// picture it loaded is a standard one, 320 x 200 in one plane of 8 bits. Only such a file
// leaves its palette marker (12) as the byte after the 64,000 pixels.

#include <orbilo/libs.h>

// Null for a standard picture, else what is wrong with it, worded to follow "FILE is " or "FILE: ".
inline const char* PCX_Problem(const pcx_picture* picture)
{
    const pcx_header* header = &picture->header;

    if (header->manufacturer != 10 || header->encoding != 1 || header->bits_per_pixel != 8 ||
        header->num_color_planes != 1 || header->width - header->x != 319 || header->height - header->y != 199)
        return "not a 320 x 200 PCX picture of 256 colours (one plane of 8 bits)";
    if (picture->buffer[64000] != 12)
        return "damaged: its pixel data does not end where a 320 x 200 picture's does";
    return nullptr;
}
