#include "lzw/pathchoice.h"

#include "lzw/expander.h"
#include "lzw/fastexpander.h"
#include "raster/runplacer.h"

bool run_path_enabled = true;

// Every reason for the per-pixel path is decided here: a drawing rule that the run path does
// not follow belongs in this test.
bool Image_Needs_Per_Pixel_Path() {
  return !run_path_enabled || !Runs_Cover_Geometry();
}

int16_t Expand_Image() {
  return Image_Needs_Per_Pixel_Path() ? Expand_Data() : Expand_Data_Runs();
}
