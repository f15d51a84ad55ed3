// The pixel placement: each decoded colour index to its place on the screen.
#pragma once

#include <cstdint>

#include "gif/gifbase.h"
#include "gif/viewing.h"
#include "raster/geometry.h"

inline constexpr int16_t kKeepDecoding = 0;

// Under -h the fourth interlace pass, the odd rows, never reaches the screen: Put_Code drops
// its pixels without moving on.
inline bool Fourth_Pass_Dropped() {
  return (VMode & kHalfHeightOption) && Interlaced && (LineOffset[InterlacePass] >> 1) == 1;
}

// Draws one picture pixel in the colours of ColrMap and advances the geometry to the next;
// always asks the expander to go on. An index above 255 stands for its low byte; the index
// TransparentColor is not drawn.
int16_t Put_Code(uint16_t color_index);

// The end of a picture row: back to the left edge, and on to the row that comes next.
void End_Picture_Row();
