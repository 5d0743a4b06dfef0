#include "transparent_row.h"

// The source row is read four bytes at a time and each run of non-zero bytes goes over as one
// block copy. The zero bytes between runs are never written, so the destination ends exactly as
// after a pixel-by-pixel copy, at a fraction of the memory accesses.
void Copy_Row_Transparent(far_ptr<unsigned char> to, far_ptr<unsigned char> from, std::int16_t count)
{
    std::int16_t run_start = -1;
    std::int16_t i = 0;
    while (i < count) {
        std::uint32_t quad;
        std::int16_t in_quad;
        if (count - i >= 4) {
            quad = *(far_ptr<std::uint32_t>)(from + i);
            in_quad = 4;
        } else {
            quad = *(from + i);
            in_quad = 1;
        }
        for (std::int16_t k = 0; k < in_quad; k++, i++) {
            const bool ink = (quad & 0xFF) != 0;
            quad >>= 8;
            if (ink && run_start < 0) {
                run_start = i;
            } else if (!ink && run_start >= 0) {
                _fmemcpy(to + run_start, from + run_start, static_cast<std::uint16_t>(i - run_start));
                run_start = -1;
            }
        }
    }
    if (run_start >= 0)
        _fmemcpy(to + run_start, from + run_start, static_cast<std::uint16_t>(count - run_start));
}
