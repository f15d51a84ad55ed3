// The problems of a viewing in a message box on the desktop, for a user who started the
// viewer from a launcher or a file manager, where standard error goes nowhere to be read.
#pragma once

#include <SDL2/SDL.h>

#include <string>
#include <vector>

// The box's text: the lines as a desktop user reads them, advice for a shell (a setting to
// put before the command) told as the desktop offers it, each wrapped to at most
// kBoxTextColumns characters, so that the text stays within 600 pixels on any screen.
// (60 characters of the box's font take about 520 pixels.)
inline constexpr std::size_t kBoxTextColumns = 60;
std::string problems_box_text(const std::vector<std::string>& lines);

// A box shown by a process of its own, in a process group of its own that ends with the
// program however the program ends (even killed), so that no box is left behind; gone_fd
// reads as ended once the box is gone.
struct ProblemsBox {
  int pid = -1;
  int gone_fd = -1;
};

// Shows the box, titled title, over parent (may be null); display_fd is the parent's display
// connection, which the box's process leaves alone.
ProblemsBox start_problems_box(const std::vector<std::string>& lines, const std::string& title,
                               SDL_Window* parent, int display_fd);
bool box_ended(const ProblemsBox& box);
// Takes the box away.
void end_problems_box(const ProblemsBox& box);
// Waits until the box is gone and lets its process go.
void wait_problems_box(const ProblemsBox& box);
