// The frame buffer writer: one screen pixel of the 640 by 200 planar graphics mode.
#pragma once

#include <cstdint>

#include "machine/videomemory.h"  // the layout it writes

// Sets the pixel to the colour's low four bits. Rows wrap modulo 200; columns above 639 are
// not drawn.
void putpixel(uint16_t color, uint16_t column, uint16_t row);
