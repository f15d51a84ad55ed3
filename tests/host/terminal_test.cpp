#include "host/terminal.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct InputCase {
  const char* what;
  std::string bytes;
  std::size_t answer_length;
};

TEST(TerminalInput, LateAnswersAreToldFromKeys) {
  const InputCase cases[] = {
      {"Device Attributes with sixels", "\x1b[?62;4;22cq", 11},
      {"Device Attributes without the question mark", "\x1b[1;2c", 6},
      {"kitty's graphics answer", "\x1b_Gi=31;OK\x1b\\x", 12},
      {"a string ended by BEL", "\x1b]11;rgb:0/0/0\x07", 15},
      {"the sixel geometry report", "\x1b[?2;0;1000;1000S", 17},
      {"the cell size report", "\x1b[6;20;10t", 10},
      {"an arrow key", "\x1b[A", 0},
      {"an arrow key in application mode", "\x1bOA", 0},
      {"a function key", "\x1b[15~", 0},
      {"Escape alone", "\x1b", 0},
      {"a letter", "q", 0},
      {"an answer cut short", "\x1b[?62;4", 0},
      {"a string cut short", "\x1b_Gi=31;OK", 0},
  };
  for (const InputCase& c : cases) {
    EXPECT_EQ(
        terminal_answer_length(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()),
        c.answer_length)
        << c.what;
  }
}

}  // namespace
