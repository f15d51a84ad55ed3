/*
 * Fills one shared table of libsixel functions at the first load and remembers the outcome;
 * callers use the table only after a load returned true.
 */
#include "host/sixellibrary.h"

#include <string>

#include "host/sharedlibrary.h"

SixelLibrary sixel{};

namespace {
LibraryState state = LibraryState::kNotTried;

void find_functions(void* library, SixelLibrary& found, std::string& error) {
// TAVIK_FIND(encode) looks up "sixel_encode" into found.encode, so a field must bear the
// function's name without its prefix.
#define TAVIK_FIND(name) find_function(library, "sixel_" #name, &found.name, &error)
  TAVIK_FIND(dither_new);
  TAVIK_FIND(dither_set_palette);
  TAVIK_FIND(dither_set_pixelformat);
  TAVIK_FIND(dither_unref);
  TAVIK_FIND(encode);
  TAVIK_FIND(output_new);
  TAVIK_FIND(output_set_encode_policy);
  TAVIK_FIND(output_set_palette_type);
  TAVIK_FIND(output_unref);
#undef TAVIK_FIND
}

}  // namespace

bool load_sixel_library() {
  return load_library_once(&state, &sixel, kSixelSoname, "sixel pictures", find_functions);
}

void reset_sixel_library() {
  sixel = {};
  // Reset with the table: left at kLoaded, the next load would answer true over null pointers.
  state = LibraryState::kNotTried;
}
