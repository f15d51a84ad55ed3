// What went wrong in a viewing, told on standard error once the screen is back in text mode:
// while the program runs, the screen's clearing would wipe any message at once.
#pragma once

#include <string>
#include <vector>

// Keeps one line ("tavik: NAME: what happened") for the end; the same line is kept once.
void report_problem(const std::string& line);

// Puts replacement in the place of a kept line, when that line is kept.
void replace_problem(const std::string& line, const std::string& replacement);

// Prints every kept line on standard error, in the order they came, and forgets them.
void print_problems();

const std::vector<std::string>& reported_problems();
void reset_problems();
