/*
 * Turns the planar, interlaced bytes of video memory into one colour number per pixel, and those
 * into RGB through the display palette.
 */
#include "platform/screenimage.h"

#include "platform/palette.h"

uint8_t screen_color_at(const std::array<uint8_t, 65536>& memory, int column, int row) {
  // Odd rows lie 0x2000 bytes after even ones, and the leftmost pixel is the highest bit: row 3,
  // column 10 is bit 5 of byte 0x2000 + 80 + 1 in each plane.
  const int offset = (row & 1) * 0x2000 + (row >> 1) * 80 + (column >> 3);
  const int bit = 7 - (column & 7);
  auto plane_bit = [&](int plane) { return (memory[plane + offset] >> bit) & 1; };
  return static_cast<uint8_t>(plane_bit(0x4000) | plane_bit(0x8000) << 1 |
                              plane_bit(0xC000) << 2 | plane_bit(0x0000) << 3);
}

std::vector<uint8_t> screen_rgb(const std::array<uint8_t, 65536>& memory) {
  std::vector<uint8_t> rgb;
  rgb.reserve(kScreenWidth * kScreenHeight * 3);
  for (int row = 0; row < kScreenHeight; ++row) {
    for (int column = 0; column < kScreenWidth; ++column) {
      const Rgb& color = kDisplayColors[screen_color_at(memory, column, row)];
      rgb.insert(rgb.end(), {color.red, color.green, color.blue});
    }
  }
  return rgb;
}
