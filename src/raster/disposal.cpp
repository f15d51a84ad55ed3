#include "raster/disposal.h"

#include "gif/viewing.h"
#include "raster/geometry.h"
#include "raster/putcode.h"
#include "raster/putpixel.h"

namespace {

// Every picture row starts again at LeftEdge, so all rows cover the same columns and the box
// is those columns on each screen row that a row lands on. Walking one row and the sequence of
// rows is then enough, and both walks are bounded: a row's column pattern repeats after
// 2 x 65,536 pixels, and the rows' placement state (pass and Y, or Y and the parity of doty)
// takes at most 5 x 65,536 values.
constexpr uint32_t kMostRowPixels = 2 * 65536;
constexpr uint32_t kMostRows = 5 * 65536;

std::array<bool, kScreenColumns> box_columns;
std::array<bool, kScreenRows> box_rows;

void mark_column(uint16_t x) {
  if (x < kScreenColumns) box_columns[x] = true;
}

// The columns that Put_Code draws along one row. Returns the pixels that the row takes, or 0
// when it does not end within `pixels` (a RightEdge of 65,535 is never passed).
uint32_t mark_row_columns(uint32_t pixels) {
  box_columns.fill(false);
  const bool half_width = (VMode & kHalfWidthOption) != 0;
  const bool pairs = (VMode & kColorsOption) != 0;
  uint16_t x = LeftEdge;
  uint16_t column = LeftEdge;
  for (uint32_t pixel = 0; pixel < pixels && pixel < kMostRowPixels; ++pixel) {
    if (!half_width || (column & 1)) {
      mark_column(x);
      if (pairs) mark_column(static_cast<uint16_t>(x + 1));
      x = static_cast<uint16_t>(x + (pairs ? 2 : 1));
    }
    column = static_cast<uint16_t>(column + 1);
    if (column > RightEdge) return pixel + 1;
  }
  return 0;
}

// The screen rows of `rows` picture rows, stepped by Put_Code itself: with a one-pixel row and
// a transparent pixel each call ends a row without drawing.
void mark_rows(uint32_t rows) {
  box_rows.fill(false);
  const int16_t transparent = TransparentColor;
  TransparentColor = 0;
  LeftEdge = RightEdge = 0;
  X = dotx = 0;
  unsigned marked = 0;
  for (uint32_t row = 0; row < rows && row < kMostRows && marked < kScreenRows; ++row) {
    if (Fourth_Pass_Dropped()) break;  // and so is every row after it
    if (!box_rows[Y % kScreenRows]) ++marked;
    box_rows[Y % kScreenRows] = true;
    Put_Code(0);
  }
  TransparentColor = transparent;
}

uint16_t saved_color(const std::array<uint8_t, kVideoMemoryBytes>& saved, uint16_t column,
                     uint16_t row) {
  const unsigned offset = (row % 2) * kOddRowBank + (row / 2) * kRowBytes + (column >> 3);
  const uint8_t mask = kPixelMasks[column & 7];
  uint16_t color = 0;
  for (std::size_t plane = 0; plane < kPlaneOffsets.size(); ++plane) {
    if (saved[kPlaneOffsets[plane] + offset] & mask) color |= kPlaneColorBits[plane];
  }
  return color;
}

}  // namespace

void Dispose_Image_Box(uint32_t pixels, const std::array<uint8_t, kVideoMemoryBytes>* saved) {
  const uint32_t row_pixels = mark_row_columns(pixels);
  mark_rows(row_pixels == 0 ? (pixels == 0 ? 0 : 1) : pixels / row_pixels);
  for (uint16_t row = 0; row < kScreenRows; ++row) {
    if (!box_rows[row]) continue;
    for (uint16_t column = 0; column < kScreenColumns; ++column) {
      if (!box_columns[column]) continue;
      putpixel(saved ? saved_color(*saved, column, row) : 0, column, row);
    }
  }
}
