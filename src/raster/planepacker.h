// The plane packer of the run path: a staged span of a screen row, one colour byte per
// screen pixel, written into the four planes many pixels at a time (host/vectorlevel.h).
#pragma once

#include <cstdint>

// Writes the colours of columns first to last - 1 of a screen row into the planes of screen
// row `row` (0..199), as putpixel would pixel by pixel: the other pixels of the bytes at the
// span's two ends keep their values. `colors` holds the span's last - first colours, column
// `first`'s first, and nothing around them is read; first < last <= 640.
void Pack_Span(const uint8_t* colors, uint16_t row, uint16_t first, uint16_t last);
