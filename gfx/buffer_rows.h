#pragma once
// What the routines on buffers of 320-byte rows share: where (x, y) lies in such a buffer, the
// far heap block for a picture of width x height, and the row copies between a block and a
// buffer.

#include <cstdint>

#include "orbilo/dos.h"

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

// rows of columns bytes from a block whose rows are block_width apart to a buffer of 320-byte
// rows; with transparent set a 0 in the block keeps the buffer's byte. Both copies draw nothing
// for columns of 0 or less.
void Block_To_Buffer(far_ptr<unsigned char> buffer, far_ptr<unsigned char> block, std::int16_t block_width,
                     std::int16_t columns, std::int16_t rows, std::int16_t transparent);

// rows of columns bytes from a buffer of 320-byte rows into a block whose rows are block_width
// apart.
void Buffer_To_Block(far_ptr<unsigned char> block, std::int16_t block_width, far_ptr<unsigned char> buffer,
                     std::int16_t columns, std::int16_t rows);
