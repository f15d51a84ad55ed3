// putpixel as a recorder, linked in place of the real frame buffer writer.
#include "raster/putpixel.h"
#include "support/capture.h"

void putpixel(uint16_t color, uint16_t column, uint16_t row) {
  pixel_calls.push_back(PixelCall{color, column, row});
}
