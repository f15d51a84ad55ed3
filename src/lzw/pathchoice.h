// The one place that chooses, per image, between the per-pixel path (Expand_Data, Put_Code,
// putpixel: the reference) and the run path, which draws the same pictures faster.
#pragma once

#include <cstdint>

// On unless a test or the fuzz target asks for the per-pixel path alone.
extern bool run_path_enabled;

// True when the current image, as the walker has set it up, must go through the per-pixel path.
bool Image_Needs_Per_Pixel_Path();

// Decodes and draws the current image on the path chosen for it; the result is Expand_Data's.
[[nodiscard]] int16_t Expand_Image();
