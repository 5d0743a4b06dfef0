#pragma once
// What the routines on buffers of 320-byte rows share: where (x, y) lies in such a buffer, and
// the far heap block for a picture of width x height.

#include <cstdint>

#include "dos.h"

// y x 320 + x with two shifts and two additions, in 16 bits: coordinates off the buffer wrap
// within its 64 KB segment.
inline std::uint16_t Row_Offset(std::int16_t x, std::int16_t y)
{
    const std::uint16_t row = static_cast<std::uint16_t>(y);
    return static_cast<std::uint16_t>((row << 8) + (row << 6) + static_cast<std::uint16_t>(x));
}

// width x height + extra in 16-bit signed arithmetic, widened with its sign for the request: a
// negative or zero size is a request the heap refuses. From 65,536 pixels on the 16-bit sum can
// come out small and positive again, naming a block the pixels do not fit in; such sizes get no
// block at all.
inline far_ptr<unsigned char> Pixel_Block(std::int16_t width, std::int16_t height, std::int16_t extra)
{
    const std::int32_t bytes = static_cast<std::int32_t>(width) * height + extra;
    const std::int16_t size = static_cast<std::int16_t>(bytes);
    if (size != bytes)
        return nullptr;
    return (far_ptr<unsigned char>)farmalloc(static_cast<std::uint32_t>(static_cast<std::int32_t>(size)));
}
