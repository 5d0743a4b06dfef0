#pragma once
// The transparent row copy shared by the sprite, bitmap and layer routines: count bytes from
// left to right, where a 0 keeps the destination's byte.

#include <cstdint>

#include "orbilo/dos.h"

void Copy_Row_Transparent(far_ptr<unsigned char> to, far_ptr<unsigned char> from, std::int16_t count);
