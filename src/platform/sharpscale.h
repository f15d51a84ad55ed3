// The graphics screen scaled sharply to a terminal's pixels: every emulated pixel a block of
// whole device pixels in one of the 16 display colours, in the 4:3 shape of the real display.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

struct PictureBox {
  int left, top, width, height;  // in device pixels
};

// The largest 4:3 box that fits width_px by height_px, within a pixel of the exact shape,
// centred.
PictureBox picture_box(int width_px, int height_px);

// One display colour (0..15) per device pixel, row by row.
struct IndexedImage {
  int width = 0, height = 0;
  std::vector<uint8_t> colors;
};

// The screen in video memory drawn into picture_box(width_px, height_px) by nearest
// neighbour; the rest is black.
IndexedImage sharp_screen_image(const std::array<uint8_t, 65536>& memory, int width_px,
                                int height_px);
