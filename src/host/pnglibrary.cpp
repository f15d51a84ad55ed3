/*
 * Fills the global libpng table with functions found in the shared library at run time; the load
 * state makes later calls repeat the first outcome.
 */
#include "host/pnglibrary.h"

#include <string>

#include "host/sharedlibrary.h"

PngLibrary libpng{};

namespace {
LibraryState state = LibraryState::kNotTried;

void find_functions(void* library, PngLibrary& found, std::string& error) {
// One word gives both symbol and member: write_row looks up "png_write_row" into found.write_row.
#define TAVIK_FIND(name) find_function(library, "png_" #name, &found.name, &error)
  TAVIK_FIND(create_info_struct);
  TAVIK_FIND(create_write_struct);
  TAVIK_FIND(destroy_write_struct);
  TAVIK_FIND(get_error_ptr);
  TAVIK_FIND(get_io_ptr);
  TAVIK_FIND(init_io);
  TAVIK_FIND(longjmp);
  TAVIK_FIND(set_IHDR);
  TAVIK_FIND(set_PLTE);
  TAVIK_FIND(set_compression_level);
  TAVIK_FIND(set_filter);
  TAVIK_FIND(set_longjmp_fn);
  TAVIK_FIND(set_pHYs);
  TAVIK_FIND(set_write_fn);
  TAVIK_FIND(write_end);
  TAVIK_FIND(write_info);
  TAVIK_FIND(write_row);
#undef TAVIK_FIND
}

}  // namespace

bool load_png_library() {
  return load_library_once(&state, &libpng, kPngSoname, "PNG pictures", find_functions);
}

// Table and state go back together: a state left at kLoaded would report success over null
// pointers.
void reset_png_library() {
  libpng = {};
  state = LibraryState::kNotTried;
}
