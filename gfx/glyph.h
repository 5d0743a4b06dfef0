#pragma once
// The glyph drawing that the screen and double-buffer text routines share: one 8 x 8 cell of the
// ROM font into any buffer of 320-byte rows.

#include <cstdint>

#include "orbilo/libs.h"

void Draw_Glyph(far_ptr<unsigned char> buffer, std::int16_t xc, std::int16_t yc, char c, std::int16_t color,
                std::int16_t transparent);
