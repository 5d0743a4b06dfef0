// Row copies between pixel blocks and buffers of 320-byte rows.

#include "buffer_rows.h"
#include "orbilo/libs.h"

namespace {

// A width of 0 or less copies nothing: taken as the DOS code's unsigned count, a width of -3
// copied 65,533 bytes a row.
inline void Copy_Row(far_ptr<unsigned char> to, far_ptr<unsigned char> from, std::int16_t count)
{
    if (count > 0)
        _fmemcpy(to, from, static_cast<std::uint16_t>(count));
}

}  // namespace

void Block_To_Buffer(far_ptr<unsigned char> buffer, far_ptr<unsigned char> block, std::int16_t block_width,
                     std::int16_t columns, std::int16_t rows, std::int16_t transparent)
{
    for (std::int16_t r = 0; r < rows; r++) {
        if (!transparent)
            Copy_Row(buffer, block, columns);
        else if (columns > 0)  // a 0 in the block keeps the buffer's byte
            _fmemcpy_skip0(buffer, block, static_cast<std::uint16_t>(columns));
        buffer += 320;
        block += block_width;
    }
}

void Buffer_To_Block(far_ptr<unsigned char> block, std::int16_t block_width, far_ptr<unsigned char> buffer,
                     std::int16_t columns, std::int16_t rows)
{
    for (std::int16_t r = 0; r < rows; r++) {
        Copy_Row(block, buffer, columns);
        buffer += 320;
        block += block_width;
    }
}
