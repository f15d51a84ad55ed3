// libchafa, for the terminal's description (TERM, COLORTERM and the like), loaded at the
// first terminal picture.
#pragma once

#include <chafa.h>

inline constexpr const char* kChafaSoname = "libchafa.so.0";

// The functions used, called as chafa.term_db_detect(...).
struct ChafaLibrary {
  decltype(&chafa_term_db_detect) term_db_detect;
  decltype(&chafa_term_db_get_default) term_db_get_default;
  decltype(&chafa_term_info_have_seq) term_info_have_seq;
  decltype(&chafa_term_info_unref) term_info_unref;
};
// Filled by load_chafa_library, all of it or nothing.
extern ChafaLibrary chafa;

// Loads the library at the first call; later calls give the same answer. False when it
// is missing or lacks a function, which is then reported as a problem of the viewing.
bool load_chafa_library();
void reset_chafa_library();
