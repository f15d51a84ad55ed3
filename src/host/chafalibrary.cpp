#include "host/chafalibrary.h"

#include <string>

#include "host/sharedlibrary.h"

ChafaLibrary chafa{};

namespace {
LibraryState state = LibraryState::kNotTried;

void find_functions(void* library, ChafaLibrary& found, std::string& error) {
#define TAVIK_FIND(name) find_function(library, "chafa_" #name, &found.name, &error)
  TAVIK_FIND(calc_canvas_geometry);
  TAVIK_FIND(canvas_config_new);
  TAVIK_FIND(canvas_config_set_canvas_mode);
  TAVIK_FIND(canvas_config_set_cell_geometry);
  TAVIK_FIND(canvas_config_set_geometry);
  TAVIK_FIND(canvas_config_set_pixel_mode);
  TAVIK_FIND(canvas_config_set_preprocessing_enabled);
  TAVIK_FIND(canvas_config_unref);
  TAVIK_FIND(canvas_draw_all_pixels);
  TAVIK_FIND(canvas_new);
  TAVIK_FIND(canvas_print);
  TAVIK_FIND(canvas_unref);
  TAVIK_FIND(term_db_detect);
  TAVIK_FIND(term_db_get_default);
  TAVIK_FIND(term_db_get_fallback_info);
  TAVIK_FIND(term_info_have_seq);
  TAVIK_FIND(term_info_supplement);
  TAVIK_FIND(term_info_unref);
#undef TAVIK_FIND
  find_function(library, "g_string_free", &found.string_free, &error);
}

}  // namespace

bool load_chafa_library() {
  return load_library_once(&state, &chafa, kChafaSoname, "terminal pictures", find_functions);
}

void reset_chafa_library() {
  chafa = {};
  state = LibraryState::kNotTried;
}
