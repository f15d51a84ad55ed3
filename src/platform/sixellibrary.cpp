/*
 * Loads the sixel encoder at run time and fills a table of its functions, so that the program can
 * do without the library. The outcome is remembered until it is reset.
 */
#include "platform/sixellibrary.h"

#include <string>

#include "platform/sharedlibrary.h"

SixelLibrary sixel{};

namespace {
LibraryState state = LibraryState::kNotTried;
}  // namespace

bool load_sixel_library() {
  if (state != LibraryState::kNotTried) return state == LibraryState::kLoaded;
  // Set before the attempt, so that a failure is remembered and reported once, not at every call.
  state = LibraryState::kMissing;
  std::string error;
  void* library = open_shared_library(kSixelSoname, &error);
  // Filled aside and copied to the global table only when every function was found; callers never
  // see half a table.
  SixelLibrary found{};
  if (library != nullptr) {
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
    if (!error.empty()) ::dlclose(library);
  }
  if (!error.empty()) {
    report_missing_library(kSixelSoname, "sixel pictures", error);
    return false;
  }
  sixel = found;
  state = LibraryState::kLoaded;
  return true;
}

void reset_sixel_library() {
  sixel = {};
  state = LibraryState::kNotTried;
}
