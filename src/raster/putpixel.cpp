#include "raster/putpixel.h"

#include "machine/videomemory.h"

namespace {

// Where each screen row begins within a plane: even rows in the first bank, odd rows in the
// second.
constexpr std::array<uint16_t, kScreenRows> kRowOffsets = [] {
  std::array<uint16_t, kScreenRows> offsets{};
  for (int row = 0; row < kScreenRows; ++row) {
    offsets[row] = static_cast<uint16_t>((row % 2) * kOddRowBank + (row / 2) * kRowBytes);
  }
  return offsets;
}();

// For each colour and bit position, the pixel's bit in each plane's byte, planes in order:
// a pixel is then written with one mask and no branch.
constexpr std::array<std::array<std::array<uint8_t, 4>, 8>, 16> kPlaneBits = [] {
  std::array<std::array<std::array<uint8_t, 4>, 8>, 16> bits{};
  for (int color = 0; color < 16; ++color) {
    for (int position = 0; position < 8; ++position) {
      for (int plane = 0; plane < 4; ++plane) {
        bits[color][position][plane] =
            (color & kPlaneColorBits[plane]) ? kPixelMasks[position] : uint8_t{0};
      }
    }
  }
  return bits;
}();

inline void write_plane(uint8_t& byte, uint8_t keep, uint8_t bit) {
  byte = static_cast<uint8_t>((byte & keep) | bit);
}

}  // namespace

// Clipped first, so that a pixel off the screen costs one comparison; the row is reduced with
// one division by a constant, which the compiler makes a multiplication: the same row as
// subtracting 200 until it fits, in a bounded time whatever the row.
void putpixel(uint16_t color, uint16_t column, uint16_t row) {
  if (column >= kScreenColumns) return;
  row = static_cast<uint16_t>(row % kScreenRows);
  uint8_t* const bytes = video_memory.data() + kRowOffsets[row] + (column >> 3);
  const unsigned position = column & 7u;
  const uint8_t keep = static_cast<uint8_t>(~kPixelMasks[position]);
  const std::array<uint8_t, 4>& bits = kPlaneBits[color & 0x0F][position];
  write_plane(bytes[kPlaneOffsets[0]], keep, bits[0]);
  write_plane(bytes[kPlaneOffsets[1]], keep, bits[1]);
  write_plane(bytes[kPlaneOffsets[2]], keep, bits[2]);
  write_plane(bytes[kPlaneOffsets[3]], keep, bits[3]);
}
