// libsixel, for pictures as sixels, loaded at the first sixel picture.
#pragma once

#include <sixel.h>

inline constexpr const char* kSixelSoname = "libsixel.so.1";

// The functions used, called as sixel.dither_new(...).
struct SixelLibrary {
  decltype(&sixel_dither_new) dither_new;
  decltype(&sixel_dither_set_palette) dither_set_palette;
  decltype(&sixel_dither_set_pixelformat) dither_set_pixelformat;
  decltype(&sixel_dither_unref) dither_unref;
  decltype(&sixel_encode) encode;
  decltype(&sixel_output_new) output_new;
  decltype(&sixel_output_set_encode_policy) output_set_encode_policy;
  decltype(&sixel_output_set_palette_type) output_set_palette_type;
  decltype(&sixel_output_unref) output_unref;
};
// Filled by load_sixel_library, all of it or nothing.
extern SixelLibrary sixel;

// Loads the library at the first call; later calls give the same answer. False when it
// is missing or lacks a function, which is then reported as a problem of the viewing.
bool load_sixel_library();
void reset_sixel_library();
