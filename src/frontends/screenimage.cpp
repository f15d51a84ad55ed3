/*
 * Turns planar video memory back into colours: screen_color_at gathers one bit from each plane,
 * and screen_rgb does so for every pixel.
 */
#include "frontends/screenimage.h"

#include "machine/palette.h"

uint8_t screen_color_at(const VideoMemory& memory, int column, int row) {
  // Even and odd rows lie in separate banks, eight pixels to a byte: column 10 of row 3 is
  // kOddRowBank + kRowBytes + 1, mask 2.
  const int offset = (row & 1) * kOddRowBank + (row >> 1) * kRowBytes + (column >> 3);
  const uint8_t mask = kPixelMasks[static_cast<std::size_t>(column & 7)];
  uint8_t color = 0;
  for (std::size_t plane = 0; plane < kPlaneOffsets.size(); ++plane) {
    if (memory[static_cast<std::size_t>(kPlaneOffsets[plane] + offset)] & mask) {
      color |= kPlaneColorBits[plane];
    }
  }
  return color;
}

std::vector<uint8_t> screen_rgb(const VideoMemory& memory) {
  std::vector<uint8_t> rgb;
  rgb.reserve(kScreenColumns * kScreenRows * 3);
  for (int row = 0; row < kScreenRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      const Rgb& color = kDisplayColors[screen_color_at(memory, column, row)];
      rgb.insert(rgb.end(), {color.red, color.green, color.blue});
    }
  }
  return rgb;
}
