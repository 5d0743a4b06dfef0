#include "transparent_row.h"

// A 0 in the source keeps the destination's byte; every other byte is stored, left to right.
void Copy_Row_Transparent(far_ptr<unsigned char> to, far_ptr<unsigned char> from, std::int16_t count)
{
    if (count > 0)
        _fmemcpy_skip0(to, from, static_cast<std::uint16_t>(count));
}
