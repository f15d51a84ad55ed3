/*
 * Looks up the libchafa functions by name at run time and keeps them in one shared table.
 */
#include "host/chafalibrary.h"

#include <string>

#include "host/sharedlibrary.h"

ChafaLibrary chafa{};

namespace {
LibraryState state = LibraryState::kNotTried;

void find_functions(void* library, ChafaLibrary& found, std::string& error) {
// One name serves twice: term_info_unref gives the string "chafa_term_info_unref" and the field
// found.term_info_unref.
#define TAVIK_FIND(name) find_function(library, "chafa_" #name, &found.name, &error)
  TAVIK_FIND(term_db_detect);
  TAVIK_FIND(term_db_get_default);
  TAVIK_FIND(term_info_have_seq);
  TAVIK_FIND(term_info_unref);
#undef TAVIK_FIND
}

}  // namespace

bool load_chafa_library() {
  return load_library_once(&state, &chafa, kChafaSoname, "the terminal's description",
                           find_functions);
}

// Table and state go back together, so that neither contradicts the other.
void reset_chafa_library() {
  chafa = {};
  state = LibraryState::kNotTried;
}
