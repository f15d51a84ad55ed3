#include "lzw/pathchoice.h"

#include "lzw/expander.h"
#include "lzw/fastexpander.h"
#include "raster/geometry.h"
#include "raster/runplacer.h"

bool run_path_enabled = true;

// Every reason for the per-pixel path is decided here: a drawing rule that the run path does
// not follow belongs in this test. Transparent pixels leave the screen as it was, which only
// the per-pixel path knows.
bool Image_Needs_Per_Pixel_Path() {
  return !run_path_enabled || TransparentColor != kNoTransparentColor || !Runs_Cover_Geometry();
}

int16_t Expand_Image() {
  return Image_Needs_Per_Pixel_Path() ? Expand_Data() : Expand_Data_Runs();
}
