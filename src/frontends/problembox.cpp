/*
 * Joins the problem lines into one SDL message box, but only if no standard stream is a terminal
 * and the window front end is in use and on display.
 */
#include "frontends/problembox.h"

#include <unistd.h>

#include "frontends/frontend.h"
#include "frontends/window.h"
#include "host/printable.h"
#include "host/sdllibrary.h"

namespace {

bool any_terminal() {
  return ::isatty(STDIN_FILENO) != 0 || ::isatty(STDOUT_FILENO) != 0 ||
         ::isatty(STDERR_FILENO) != 0;
}

}  // namespace

void show_problems_box(const std::vector<std::string>& lines) {
  if (lines.empty() || any_terminal()) return;
  if (front_end != &window_front_end || !window_on_display()) return;
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
  const std::string& name = window_picture_name();
  // The picture's name passes through printable before it reaches the title bar.
  const std::string title = name.empty() ? "Tavik" : printable(name) + " - Tavik";
  // SDL shows the box without its video started, with the display's own means.
  sdl.ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr);
}
