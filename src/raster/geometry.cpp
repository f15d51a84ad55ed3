/*
 * Turns an image's offset and size into the box and start position that pixel placement walks
 * from. LeftEdge and TopEdge must hold the unscaled offset before each setup, which scales them in
 * place; Interlaced and TransparentColor pass through it untouched.
 */
#include "raster/geometry.h"

#include "gif/viewing.h"

uint16_t BackdropWidth = 0, BackdropHeight = 0;
uint16_t LeftEdge = 0, TopEdge = 0;
uint16_t RightEdge = 0;
uint16_t BottomEdge = 0;
uint16_t X = 0, Y = 0;
uint16_t dotx = 0, doty = 0;
uint16_t InterlacePass = 0;
uint16_t Interlaced = 0;
int16_t TransparentColor = kNoTransparentColor;

// All on 16-bit unsigned words: shifts are logical and sums wrap.
void Set_Image_Geometry(uint16_t width, uint16_t height) {
  if (VMode & kColorsOption) LeftEdge = static_cast<uint16_t>(LeftEdge << 1);
  if (VMode & kHalfWidthOption) LeftEdge = static_cast<uint16_t>(LeftEdge >> 1);
  // The width stays unscaled, because dotx counts picture pixels and not screen columns.
  RightEdge = static_cast<uint16_t>(LeftEdge + width - 1);
  if (VMode & kHalfHeightOption) {
    TopEdge = static_cast<uint16_t>(TopEdge >> 1);
    // An odd height rounds up: 5 rows at TopEdge 10 become 3 from row 5, so BottomEdge is 7.
    const uint16_t halved = static_cast<uint16_t>((height >> 1) + (height & 1));
    BottomEdge = static_cast<uint16_t>(TopEdge + halved - 1);
  } else {
    BottomEdge = static_cast<uint16_t>(TopEdge + height - 1);
  }
  X = dotx = LeftEdge;
  Y = doty = TopEdge;
  InterlacePass = 0;
}

void reset_geometry() {
  BackdropWidth = BackdropHeight = 0;
  LeftEdge = TopEdge = RightEdge = BottomEdge = 0;
  X = Y = dotx = doty = 0;
  InterlacePass = 0;
  Interlaced = 0;
  TransparentColor = kNoTransparentColor;
}
