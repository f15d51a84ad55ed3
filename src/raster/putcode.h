// The pixel placement: each decoded colour index to its place on the screen.
#pragma once

#include <cstdint>

inline constexpr int16_t kKeepDecoding = 0;

// Draws one picture pixel in the colours of ColrMap and advances the geometry to the next;
// always asks the expander to go on.
int16_t Put_Code(uint16_t color_index);

// The end of a picture row: back to the left edge, and on to the row that comes next.
void End_Picture_Row();
