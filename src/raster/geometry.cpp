#include "raster/geometry.h"

uint16_t BackdropWidth = 0, BackdropHeight = 0;
uint16_t LeftEdge = 0, TopEdge = 0;
uint16_t RightEdge = 0;
uint16_t BottomEdge = 0;
uint16_t X = 0, Y = 0;
uint16_t dotx = 0, doty = 0;
uint16_t InterlacePass = 0;
uint16_t Interlaced = 0;
int16_t TransparentColor = kNoTransparentColor;

void reset_geometry() {
  BackdropWidth = BackdropHeight = 0;
  LeftEdge = TopEdge = RightEdge = BottomEdge = 0;
  X = Y = dotx = doty = 0;
  InterlacePass = 0;
  Interlaced = 0;
  TransparentColor = kNoTransparentColor;
}
