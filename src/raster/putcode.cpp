#include "raster/putcode.h"

#include "gif/gifbase.h"
#include "raster/geometry.h"
#include "raster/putpixel.h"
#include "viewer/colormap.h"
#include "viewer/driver.h"

namespace {

// A mixture's colours change sides from row to row, so two different colours form a
// checkerboard.
inline void put_pair(const ColrMapEntry& colors) {
  if (Y & 1) {
    putpixel(colors.first, X, Y);
    putpixel(colors.second, static_cast<uint16_t>(X + 1), Y);
  } else {
    putpixel(colors.second, X, Y);
    putpixel(colors.first, static_cast<uint16_t>(X + 1), Y);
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

int16_t Put_Code(uint16_t color_index) {
  const bool half_height = (VMode & kHalfHeightOption) != 0;
  // Under -h the fourth interlace pass, the odd rows, never reaches the screen.
  if (half_height && Interlaced && (LineOffset[InterlacePass] >> 1) == 1) return kKeepDecoding;

  // A damaged file can deliver an index above 255: it is drawn in the colours of its low byte.
  const ColrMapEntry& colors = ColrMap[color_index & 0xFF];
  switch (VMode & (kColorsOption | kHalfWidthOption)) {
    case 0:
      putpixel(colors.first, X, Y);
      X = static_cast<uint16_t>(X + 1);
      break;
    case kHalfWidthOption:
      if (dotx & 1) {
        putpixel(colors.first, X, Y);
        X = static_cast<uint16_t>(X + 1);
      }
      break;
    case kColorsOption:
      put_pair(colors);
      X = static_cast<uint16_t>(X + 2);
      break;
    default:  // -c and -w
      if (dotx & 1) {
        put_pair(colors);
        X = static_cast<uint16_t>(X + 2);
      }
      break;
  }

  dotx = static_cast<uint16_t>(dotx + 1);
  if (dotx <= RightEdge) return kKeepDecoding;

  X = LeftEdge;
  dotx = LeftEdge;
  if (Interlaced) {
    advance_interlaced_row(half_height ? 1 : 0);
  } else if (!half_height) {
    Y = static_cast<uint16_t>(Y + 1);
    doty = static_cast<uint16_t>(doty + 1);
  } else {
    if (doty & 1) Y = static_cast<uint16_t>(Y + 1);
    doty = static_cast<uint16_t>(doty + 1);
  }
  return kKeepDecoding;
}
