// Opening the libraries that only some viewings need (SDL2 for the window and the tones,
// libchafa for the terminal's description, libsixel for sixels) at their first use: a viewing that
// needs none of them never pays for mapping them and the many libraries they bring in.
#pragma once

#include <dlfcn.h>

#include <string>

// Where loading one library stands; it is tried once a run.
enum class LibraryState { kNotTried, kLoaded, kMissing };

// Opens soname with every symbol bound at once, so that a library that lacks one of its own
// dependencies fails here, not at some later call. Null on failure, with dlerror's text in
// *error.
void* open_shared_library(const char* soname, std::string* error);

// Sets *function to the function name in library. The first one missing leaves its dlerror
// text in *error, so that a library can be checked whole after looking up all its functions.
template <typename Function>
void find_function(void* library, const char* name, Function* function, std::string* error) {
  ::dlerror();
  *function = reinterpret_cast<Function>(::dlsym(library, name));
  if (*function != nullptr || !error->empty()) return;
  const char* text = ::dlerror();
  *error = text != nullptr ? text : std::string(name) + " is missing";
}

// A function of a library that something has loaded already (SDL its own, or libX11), or null
// when it is not loaded or lacks it.
template <typename Function>
Function loaded_function(const char* soname, const char* name) {
  void* library = ::dlopen(soname, RTLD_LAZY | RTLD_NOLOAD);
  if (library == nullptr) return nullptr;
  auto function = reinterpret_cast<Function>(::dlsym(library, name));
  ::dlclose(library);  // still held by whoever loaded it
  return function;
}

// Tells at the end of the viewing that soname, needed for what it is for, could not be loaded.
void report_missing_library(const char* soname, const char* needed_for, const std::string& error);

// Loads soname once a run into *loaded, all or nothing: find(library, found, error) looks up
// its functions into found with find_function. A library that lacks one is closed again, and
// the viewing is told why at its end. True when the library is there.
template <typename Library, typename Find>
bool load_library_once(LibraryState* state, Library* loaded, const char* soname,
                       const char* needed_for, Find find) {
  if (*state != LibraryState::kNotTried) return *state == LibraryState::kLoaded;
  *state = LibraryState::kMissing;
  std::string error;
  void* library = open_shared_library(soname, &error);
  Library found{};
  if (library != nullptr) {
    find(library, found, error);
    if (!error.empty()) ::dlclose(library);
  }
  if (!error.empty()) {
    report_missing_library(soname, needed_for, error);
    return false;
  }
  *loaded = found;
  *state = LibraryState::kLoaded;
  return true;
}

// For tests: opening soname opens replacement instead (a name that is not installed, or a
// library without the functions looked for); an empty replacement undoes it.
void replace_shared_library(const std::string& soname, const std::string& replacement);
void reset_shared_libraries();
