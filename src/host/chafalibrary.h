// libchafa, for the terminal's description and pictures in symbols, loaded at the first
// terminal picture.
#pragma once

#include <chafa.h>

inline constexpr const char* kChafaSoname = "libchafa.so.0";

// The functions used, called as chafa.calc_canvas_geometry(...).
struct ChafaLibrary {
  decltype(&chafa_calc_canvas_geometry) calc_canvas_geometry;
  decltype(&chafa_canvas_config_new) canvas_config_new;
  decltype(&chafa_canvas_config_set_canvas_mode) canvas_config_set_canvas_mode;
  decltype(&chafa_canvas_config_set_cell_geometry) canvas_config_set_cell_geometry;
  decltype(&chafa_canvas_config_set_geometry) canvas_config_set_geometry;
  decltype(&chafa_canvas_config_set_pixel_mode) canvas_config_set_pixel_mode;
  decltype(&chafa_canvas_config_set_preprocessing_enabled) canvas_config_set_preprocessing_enabled;
  decltype(&chafa_canvas_config_unref) canvas_config_unref;
  decltype(&chafa_canvas_draw_all_pixels) canvas_draw_all_pixels;
  decltype(&chafa_canvas_new) canvas_new;
  decltype(&chafa_canvas_print) canvas_print;
  decltype(&chafa_canvas_unref) canvas_unref;
  decltype(&chafa_term_db_detect) term_db_detect;
  decltype(&chafa_term_db_get_default) term_db_get_default;
  decltype(&chafa_term_db_get_fallback_info) term_db_get_fallback_info;
  decltype(&chafa_term_info_have_seq) term_info_have_seq;
  decltype(&chafa_term_info_supplement) term_info_supplement;
  decltype(&chafa_term_info_unref) term_info_unref;
  // GLib's g_string_free, reached through libchafa; a name of its own, since newer GLib
  // headers make g_string_free a macro too.
  decltype(&::g_string_free) string_free;
};
// Filled by load_chafa_library, all of it or nothing.
extern ChafaLibrary chafa;

// Loads the library at the first call; later calls give the same answer. False when it
// is missing or lacks a function, which is then reported as a problem of the viewing.
bool load_chafa_library();
void reset_chafa_library();
