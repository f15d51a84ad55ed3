#include "raster/putcode.h"

#include "color/colormap.h"
#include "gif/gifbase.h"
#include "gif/viewing.h"
#include "raster/geometry.h"
#include "raster/putpixel.h"

namespace {

// A mixture's colours change sides from row to row, so two different colours form a
// checkerboard.
inline void put_pair(const ColrMapEntry& colors, uint16_t x, uint16_t y) {
  if (y & 1) {
    putpixel(colors.first, x, y);
    putpixel(colors.second, static_cast<uint16_t>(x + 1), y);
  } else {
    putpixel(colors.second, x, y);
    putpixel(colors.first, static_cast<uint16_t>(x + 1), y);
  }
}

// Moves Y on through the interlace passes; under -h with both tables halved.
inline void advance_interlaced_row(unsigned halving) {
  Y = static_cast<uint16_t>(Y + (LineOffset[InterlacePass] >> halving));
  while (Y > BottomEdge && InterlacePass < 4) {
    ++InterlacePass;
    Y = static_cast<uint16_t>(TopEdge + (BaseLine[InterlacePass] >> halving));
  }
}

}  // namespace

// Once per row, so it stays out of line and Put_Code stays small enough to inline.
__attribute__((noinline)) void End_Picture_Row() {
  X = LeftEdge;
  dotx = LeftEdge;
  const bool half_height = (VMode & kHalfHeightOption) != 0;
  if (Interlaced) {
    advance_interlaced_row(half_height ? 1 : 0);
  } else if (!half_height) {
    Y = static_cast<uint16_t>(Y + 1);
    doty = static_cast<uint16_t>(doty + 1);
  } else {
    if (doty & 1) Y = static_cast<uint16_t>(Y + 1);
    doty = static_cast<uint16_t>(doty + 1);
  }
}

int16_t Put_Code(uint16_t color_index) {
  const uint8_t vmode = VMode;
  if (Fourth_Pass_Dropped()) return kKeepDecoding;
  // A damaged file can deliver an index above 255: it is drawn in the colours of its low byte.
  const uint8_t index = static_cast<uint8_t>(color_index & 0xFF);
  const ColrMapEntry colors = ColrMap[index];
  const bool drawn = index != TransparentColor;
  // The geometry in locals: the frame buffer writes could otherwise alias it for the compiler.
  uint16_t x = X;
  const uint16_t y = Y;
  const uint16_t column = dotx;
  const unsigned horizontal = vmode & (kColorsOption | kHalfWidthOption);
  if (horizontal == 0) {
    if (drawn) putpixel(colors.first, x, y);
    x = static_cast<uint16_t>(x + 1);
  } else if (horizontal == kHalfWidthOption) {
    if (column & 1) {
      if (drawn) putpixel(colors.first, x, y);
      x = static_cast<uint16_t>(x + 1);
    }
  } else if (horizontal == kColorsOption) {
    if (drawn) put_pair(colors, x, y);
    x = static_cast<uint16_t>(x + 2);
  } else if (column & 1) {  // -c and -w
    if (drawn) put_pair(colors, x, y);
    x = static_cast<uint16_t>(x + 2);
  }
  X = x;
  dotx = static_cast<uint16_t>(column + 1);
  if (dotx > RightEdge) End_Picture_Row();
  return kKeepDecoding;
}
