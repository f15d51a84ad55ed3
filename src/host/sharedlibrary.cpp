/*
 * Opens shared libraries by name, first looking each name up in a table of substitutes, and words
 * the report for one that could not be loaded.
 */
#include "host/sharedlibrary.h"

#include <map>

#include "host/problems.h"

namespace {
std::map<std::string, std::string> replacements;
}  // namespace

void* open_shared_library(const char* soname, std::string* error) {
  const auto replaced = replacements.find(soname);
  // Without an entry the soname itself is opened; the pointer into the map's string lasts through
  // the dlopen.
  const char* opened = replaced != replacements.end() ? replaced->second.c_str() : soname;
  // Local: the library's symbols must not stand in for another's.
  void* library = ::dlopen(opened, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    // Read at once, since dlerror hands out its text a single time and a later dl call may replace
    // it.
    const char* text = ::dlerror();
    *error = text != nullptr ? text : "dlopen failed";
  }
  return library;
}

void report_missing_library(const char* soname, const char* needed_for, const std::string& error) {
  report_problem(std::string("tavik: could not load ") + soname + " for " + needed_for + ": " +
                 error);
}

void replace_shared_library(const std::string& soname, const std::string& replacement) {
  if (replacement.empty()) {
    replacements.erase(soname);
  } else {
    replacements[soname] = replacement;
  }
}

void reset_shared_libraries() {
  replacements.clear();
}
