// The picture geometry: where the current image lies on the screen and where its next pixel
// goes. 16-bit words compared as unsigned values; sums wrap modulo 65,536.
#pragma once

#include <cstdint>

extern uint16_t BackdropWidth, BackdropHeight;  // the logical screen; nothing reads them later
extern uint16_t LeftEdge, TopEdge;              // the image's first column and row, as scaled
extern uint16_t RightEdge;                      // dotx at a row's last pixel
extern uint16_t BottomEdge;                     // the screen row of the image's last drawn row
extern uint16_t X, Y;           // the screen column and row of the next screen pixel
extern uint16_t dotx, doty;     // picture column and row counters; their parity drives -w and -h
extern uint16_t InterlacePass;  // 0..3, then the resting pass 4
extern uint16_t Interlaced;

// The colour index of the current image that is not drawn (a GIF89a graphics control), or
// kNoTransparentColor. A transparent pixel moves the placement on exactly as a drawn one and
// leaves the screen as it was.
inline constexpr int16_t kNoTransparentColor = -1;
extern int16_t TransparentColor;

// Sets up the box and the start position of an image of this size at LeftEdge and TopEdge,
// scaled for the display options.
void Set_Image_Geometry(uint16_t width, uint16_t height);

void reset_geometry();
