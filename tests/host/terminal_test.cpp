/*
 * Checks how bytes from the terminal are sorted into answers, handed to the caller, and keys, kept
 * until terminal_take_typed_ahead gives them out. A sequence that has begun but not ended is
 * remembered between calls, so each test begins from reset_terminal_input and leaves a reset
 * behind. The last test does the sorting on a pseudo-terminal put in place of standard input.
 */
#include "host/terminal.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

struct InputCase {
  const char* what;
  std::string bytes;
  std::vector<std::string> answers;
  std::string keys;
};

std::string typed_ahead() {
  std::string keys;
  uint8_t key = 0;
  while (terminal_take_typed_ahead(&key)) keys += static_cast<char>(key);
  return keys;
}

TEST(TerminalInput, LateAnswersAreToldFromKeys) {
  const InputCase cases[] = {
      {"Device Attributes with sixels", "\x1b[?62;4;22cq", {"\x1b[?62;4;22c"}, "q"},
      {"Device Attributes without the question mark", "\x1b[1;2c", {"\x1b[1;2c"}, ""},
      {"kitty's graphics answer", "\x1b_Gi=31;OK\x1b\\x", {"\x1b_Gi=31;OK\x1b\\"}, "x"},
      {"a string ended by BEL", "\x1b]11;rgb:0/0/0\x07", {"\x1b]11;rgb:0/0/0\x07"}, ""},
      {"the sixel geometry report", "\x1b[?2;0;1000;1000S", {"\x1b[?2;0;1000;1000S"}, ""},
      {"the cell size report", "\x1b[6;20;10t", {"\x1b[6;20;10t"}, ""},
      {"an arrow key", "\x1b[A", {}, "\x1b[A"},
      {"an arrow key in application mode", "\x1bOA", {}, "\x1bOA"},
      {"a function key", "\x1b[15~", {}, "\x1b[15~"},
      {"a letter", "q", {}, "q"},
      {"an answer cut short", "\x1b[?62;4", {}, ""},
      {"a string cut short", "\x1b_Gi=31;OK", {}, ""},
  };
  for (const InputCase& c : cases) {
    // The cases cut short leave a sequence open, which would swallow the next case's bytes.
    reset_terminal_input();
    std::vector<std::string> answers;
    EXPECT_FALSE(terminal_sort_input(c.bytes, &answers)) << c.what;
    EXPECT_EQ(answers, c.answers) << c.what;
    EXPECT_EQ(typed_ahead(), c.keys) << c.what;
  }
  reset_terminal_input();
}

TEST(TerminalInput, AnAnswerBegunInOneReadIsNoKeyInTheNext) {
  reset_terminal_input();
  std::vector<std::string> answers;
  EXPECT_FALSE(terminal_sort_input("\x1b_Gi=31;", &answers));
  // These letters belong to the open string until the ESC backslash of the third read; only the q
  // after it is a key.
  EXPECT_FALSE(terminal_sort_input("OK, q and more", &answers));
  EXPECT_FALSE(terminal_sort_input("\x1b\\q", &answers));
  EXPECT_EQ(answers, std::vector<std::string>{"\x1b_Gi=31;OK, q and more\x1b\\"});
  EXPECT_EQ(typed_ahead(), "q");
  reset_terminal_input();
}

TEST(TerminalInput, EndlessInputKeepsAFewKeysAtMost) {
  reset_terminal_input();
  const std::string letters(100'000, 'a');
  // A null list is allowed when the caller does not want the answers.
  EXPECT_FALSE(terminal_sort_input(letters, nullptr));
  EXPECT_LE(typed_ahead().size(), 64u);
  reset_terminal_input();
}

// An animation's pause on the held input: tmux's focus reports and late answers are no keys
// and leave the pause to its end; a key ends it.
TEST(TerminalInput, APauseOnTheHeldInputEndsAtAKeyOnly) {
  reset_terminal_input();
  int terminal_side = -1, program_side = -1;
  ASSERT_EQ(::openpty(&terminal_side, &program_side, nullptr, nullptr, nullptr), 0);
  const int saved_input = ::dup(STDIN_FILENO);
  // The duplicate made above is the only way back to the real standard input.
  ASSERT_EQ(::dup2(program_side, STDIN_FILENO), STDIN_FILENO);
  terminal_hold_input(true);
  const std::string reports = "\x1b[O\x1b[I\x1b[?62;4c";
  ASSERT_EQ(::write(terminal_side, reports.data(), reports.size()),
            static_cast<ssize_t>(reports.size()));
  // The full 200 ms must pass, though bytes are waiting.
  EXPECT_FALSE(terminal_key_within(STDIN_FILENO, 200));
  ASSERT_EQ(::write(terminal_side, "q", 1), 1);
  EXPECT_TRUE(terminal_key_within(STDIN_FILENO, 2000));
  // The call before took the q, so nothing is left to end this pause.
  EXPECT_FALSE(terminal_key_within(STDIN_FILENO, 50));
  // Released while the pseudo-terminal is still standard input, so that hold and release meet the
  // same device.
  terminal_hold_input(false);
  ::dup2(saved_input, STDIN_FILENO);
  ::close(saved_input);
  ::close(terminal_side);
  ::close(program_side);
  reset_terminal_input();
}

}  // namespace
