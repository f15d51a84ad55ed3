/*
 * Holds the state of the one viewing and puts the program's and the file's name before its problem
 * messages.
 */
#include "gif/viewing.h"

#include "host/printable.h"
#include "host/problems.h"

std::array<char, kGifNameBytes> gif_name{};
std::string gif_path;
uint8_t VMode = 0;
int16_t gif_file = 0;

void report_viewing_problem(const std::string& what) {
  report_problem("tavik: " + printable(gif_path) + ": " + what);
}

void replace_viewing_problem(const std::string& what, const std::string& replacement) {
  // The same prefix as in report_viewing_problem, so that the text matches the one kept.
  const std::string name = "tavik: " + printable(gif_path) + ": ";
  replace_problem(name + what, name + replacement);
}

void reset_viewing() {
  gif_name.fill('\0');
  gif_path.clear();
  VMode = 0;
  gif_file = 0;
}
