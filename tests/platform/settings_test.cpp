/*
 * Feeds hand-written environments to read_settings and choose_picture_mode and checks what they
 * decide. The settings tests look at both the returned values and the error text, since a value
 * that is not understood falls back instead of stopping the read. The picture mode test walks a
 * table that pairs a terminal description and a requested choice with the expected kind and
 * colours.
 */
#include "platform/settings.h"

#include <gtest/gtest.h>

#include "platform/terminalpicture.h"

namespace {

Settings read(std::vector<const char*> environment, std::string* errors) {
  // A null pointer ends the array, as in the process environment, because no length is passed. The
  // vector is taken by value, so callers list just their variables.
  environment.push_back(nullptr);
  return read_settings(environment.data(), errors);
}

TEST(Settings, ReadFromTheEnvironment) {
  std::string errors;
  const Settings s = read({"HOME=/root", "TAVIK_DISPLAY=none", "TAVIK_AUDIO=none",
                           "TAVIK_SNAPSHOT=out.png", "TAVIK_TERMINAL=kitty"},
                          &errors);
  EXPECT_EQ(s.display, DisplayChoice::kNone);
  EXPECT_EQ(s.audio, AudioChoice::kNone);
  EXPECT_EQ(s.snapshot_path, "out.png");
  EXPECT_EQ(s.terminal, TerminalChoice::kKitty);
  EXPECT_EQ(errors, "");
}

TEST(Settings, UnknownValuesAreReportedAndAutoIsUsed) {
  std::string errors;
  // TAVIK_DISPLAYX begins like a known name and carries a valid value. It comes last, yet the
  // display must stay kAuto, so names have to match in full.
  const Settings s = read({"TAVIK_DISPLAY=screen", "TAVIK_TERMINAL=vt52", "TAVIK_DISPLAYX=none"},
                          &errors);
  EXPECT_EQ(s.display, DisplayChoice::kAuto);
  EXPECT_EQ(s.terminal, TerminalChoice::kAuto);
  EXPECT_NE(errors.find("TAVIK_DISPLAY=screen"), std::string::npos) << errors;
  EXPECT_NE(errors.find("TAVIK_TERMINAL=vt52"), std::string::npos) << errors;
}

struct TerminalCase {
  std::vector<const char*> environment;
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
    // The table is const, so the closing null goes on a copy.
    std::vector<const char*> environment = c.environment;
    environment.push_back(nullptr);
    const PictureMode mode = choose_picture_mode(environment.data(), c.asked);
    EXPECT_EQ(mode.kind, c.kind) << c.environment[0];
    EXPECT_EQ(mode.colors, c.colors) << c.environment[0];
  }
}

}  // namespace
