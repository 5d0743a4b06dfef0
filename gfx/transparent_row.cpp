#include "transparent_row.h"

// Each run of non-zero source bytes goes over as one block copy. The zero bytes between runs are
// never written, so the destination ends exactly as after a pixel-by-pixel copy, with one store
// a run instead of one a pixel.
void Copy_Row_Transparent(far_ptr<unsigned char> to, far_ptr<unsigned char> from, std::int16_t count)
{
    std::int16_t i = 0;
    while (i < count) {
        while (i < count && from[i] == 0)
            i++;
        const std::int16_t run_start = i;
        while (i < count && from[i] != 0)
            i++;
        if (i > run_start)
            _fmemcpy(to + run_start, from + run_start, static_cast<std::uint16_t>(i - run_start));
    }
}
