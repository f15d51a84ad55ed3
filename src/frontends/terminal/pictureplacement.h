// Where a terminal's image of the screen goes: the 4:3 box of the real display's shape in the
// pixels given, and the cells that the image takes in the terminal's area.
#pragma once

#include "frontends/presentation.h"

// The largest 4:3 box that fits width_px by height_px, within a pixel of the exact shape,
// centred.
PictureBox picture_box(int width_px, int height_px);

// Where an image of the picture goes in a terminal's cell area.
struct ImagePlacement {
  int column, row;          // the image's top left cell
  int width_px, height_px;  // the image
  PictureBox box;           // the picture in the image
};

// The image for a cell area of columns by rows cells of cell_width_px by cell_height_px: the
// whole area, or where that is larger than most_width_px by most_height_px, the cells around
// a picture as large as fits within that, so that the picture is centred in the area within
// a pixel either way. With last_row_kept the image stays off the last row (where drawing it
// would scroll the screen) and the picture, still centred in the whole area, as far off the
// first.
ImagePlacement place_picture(int columns, int rows, int cell_width_px, int cell_height_px,
                             int most_width_px, int most_height_px, bool last_row_kept);
