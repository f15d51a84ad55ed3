#include "raster/putpixel.h"

#include "platform/video.h"

void putpixel(uint16_t color, uint16_t column, uint16_t row) {
  while (row >= kScreenRows) row = static_cast<uint16_t>(row - kScreenRows);
  if (column >= kScreenColumns) return;
  const unsigned offset = (row & 1u) * kOddRowBank + (row >> 1) * kRowBytes + (column >> 3);
  const uint8_t mask = kPixelMasks[column & 7];
  for (int plane = 0; plane < 4; ++plane) {
    uint8_t& byte = video_memory[kPlaneOffsets[plane] + offset];
    if (color & kPlaneColorBits[plane]) {
      byte = static_cast<uint8_t>(byte | mask);
    } else {
      byte = static_cast<uint8_t>(byte & ~mask);
    }
  }
}
