#include "frontends/terminal/pictureplacement.h"

#include <algorithm>

namespace {

struct Span {
  int first_cell, image_px, box_offset_px;
};

// One direction of place_picture: the image's first cell and size, and the picture's offset
// in it, for a picture of box_px centred in an area of area_px whose last end_kept_px the image
// leaves alone.
Span place_span(int area_px, int cell_px, int most_px, int box_px, int end_kept_px) {
  const int offset_px = (area_px - box_px) / 2;
  if (area_px - end_kept_px <= most_px) return {0, area_px - end_kept_px, offset_px};
  const int first_cell = offset_px / cell_px;
  return {first_cell, offset_px + box_px - first_cell * cell_px, offset_px - first_cell * cell_px};
}

}  // namespace

PictureBox picture_box(int width_px, int height_px) {
  width_px = std::max(width_px, 1);
  height_px = std::max(height_px, 1);
  int width, height;
  if (int64_t{width_px} * 3 <= int64_t{height_px} * 4) {
    width = width_px;
    height = static_cast<int>((int64_t{width_px} * 3 + 2) / 4);
  } else {
    height = height_px;
    width = static_cast<int>((int64_t{height_px} * 4 + 1) / 3);
  }
  width = std::clamp(width, 1, width_px);
  height = std::clamp(height, 1, height_px);
  return {(width_px - width) / 2, (height_px - height) / 2, width, height};
}

ImagePlacement place_picture(int columns, int rows, int cell_width_px, int cell_height_px,
                             int most_width_px, int most_height_px, bool last_row_kept) {
  const int area_width_px = std::max(columns, 1) * std::max(cell_width_px, 1);
  const int area_height_px = std::max(rows, 1) * std::max(cell_height_px, 1);
  // A picture centred in the whole area and off its last row keeps as far off its first.
  const int kept_px = last_row_kept && rows > 2 ? cell_height_px : 0;
  // Where the area is too large, the picture keeps a cell's room for the image to start on a
  // cell boundary before it.
  auto fit = [](int area_px, int cell_px, int most_px) {
    return area_px <= most_px ? area_px : std::max(most_px - (cell_px - 1), 1);
  };
  PictureBox box = picture_box(fit(area_width_px, cell_width_px, most_width_px),
                               fit(area_height_px - 2 * kept_px, cell_height_px, most_height_px));
  const Span across = place_span(area_width_px, cell_width_px, most_width_px, box.width, 0);
  const Span down = place_span(area_height_px, cell_height_px, most_height_px, box.height, kept_px);
  box.left = across.box_offset_px;
  box.top = down.box_offset_px;
  return {across.first_cell, down.first_cell, across.image_px, down.image_px, box};
}
