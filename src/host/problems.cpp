/*
 * Gathers messages in one list shared by the whole program until they are printed or dropped.
 */
#include "host/problems.h"

#include <algorithm>
#include <cstdio>

namespace {
std::vector<std::string> problems;
}  // namespace

void report_problem(const std::string& line) {
  // Whole lines are compared, so two that differ in one character are both kept.
  if (std::find(problems.begin(), problems.end(), line) == problems.end()) {
    problems.push_back(line);
  }
}

void replace_problem(const std::string& line, const std::string& replacement) {
  const auto kept = std::find(problems.begin(), problems.end(), line);
  if (kept != problems.end()) *kept = replacement;
}

void print_problems() {
  for (const std::string& line : problems) std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  problems.clear();
}

// A reference to the live list, which later calls change.
const std::vector<std::string>& reported_problems() {
  return problems;
}

void reset_problems() {
  problems.clear();
}
