// Compiled as a gfx/ source is: the seam and the library's own headers are there.
#include "buffer_rows.h"
#include "orbilo/dos.h"
#include "orbilo/far_ptr.h"
#include "orbilo/libs.h"
#include "orbilo/memory_bus.h"
#include "orbilo/regs.h"

std::uint8_t seam_probe(far_ptr<std::uint8_t> p)
{
    outp(0x3C8, 0);
    return static_cast<std::uint8_t>(*p + inp(0x3DA));
}
