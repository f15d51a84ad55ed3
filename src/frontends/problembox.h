// The problems of a viewing in a message box on the desktop, for a user who started the
// viewer from a launcher or a file manager, where standard error goes nowhere to be read.
#pragma once

#include <string>
#include <vector>

// When none of standard input, output and error is a terminal and the window was shown on a
// display that a person sees: the lines in one message box, titled with the picture's name,
// until it is dismissed. Nothing for no lines.
void show_problems_box(const std::vector<std::string>& lines);
