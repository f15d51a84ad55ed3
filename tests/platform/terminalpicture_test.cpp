/*
 * Checks which picture kind and colour depth choose_picture_mode picks from a terminal's
 * environment and the user's choice. Each table row is one call, made with default-constructed
 * terminal answers, so the rows differ just in environment and choice.
 */
#include "platform/terminalpicture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct TerminalCase {
  std::vector<const char*> environment;
  // With kAuto the kind follows the environment; another value fixes it. TERM=xterm-kitty gives
  // kKitty by itself but kSymbols when that is asked for, and keeps true colour either way.
  TerminalChoice asked;
  PictureKind kind;
  PictureColors colors;
};

TEST(TerminalPicture, ModeFollowsTheTerminalsDescription) {
  const TerminalCase cases[] = {
      {{"TERM=xterm-kitty"}, TerminalChoice::kAuto, PictureKind::kKitty, PictureColors::kTrueColor},
      {{"TERM=tmux-256color"}, TerminalChoice::kAuto, PictureKind::kSymbols, PictureColors::k256},
      {{"TERM=xterm-256color", "COLORTERM=truecolor"}, TerminalChoice::kAuto, PictureKind::kSymbols,
       PictureColors::kTrueColor},
      {{"TERM=linux"}, TerminalChoice::kAuto, PictureKind::kSymbols, PictureColors::k16},
      {{"TERM=mlterm"}, TerminalChoice::kAuto, PictureKind::kSixel, PictureColors::k256},
      {{"TERM=tmux-256color"}, TerminalChoice::kSixel, PictureKind::kSixel, PictureColors::k256},
      {{"TERM=xterm-kitty"}, TerminalChoice::kSymbols, PictureKind::kSymbols,
       PictureColors::kTrueColor},
      {{"TERM=xterm-256color"}, TerminalChoice::kIterm, PictureKind::kIterm,
       PictureColors::kTrueColor},
  };
  for (const TerminalCase& c : cases) {
    std::vector<const char*> environment = c.environment;
    // The null that ends the array is added to a copy, as the table is const.
    environment.push_back(nullptr);
    const PictureMode mode = choose_picture_mode(environment.data(), c.asked, TerminalAnswers{});
    EXPECT_EQ(mode.kind, c.kind) << c.environment[0];
    EXPECT_EQ(mode.colors, c.colors) << c.environment[0];
  }
}

}  // namespace
