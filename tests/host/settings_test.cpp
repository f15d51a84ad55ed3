/*
 * Checks how environment entries become settings, and what is reported for values that are not
 * known. Each test passes its own list through one helper, so the real environment of the test run
 * plays no part.
 */
#include "host/settings.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

Settings read(std::vector<const char*> environment, std::string* errors) {
  // The list is passed without a length, so a null pointer must end it; the vector is a copy, and
  // the caller's list stays as it was.
  environment.push_back(nullptr);
  return read_settings(environment.data(), errors);
}

TEST(Settings, ReadFromTheEnvironment) {
  std::string errors;
  const Settings s = read({"HOME=/root", "TAVIK_DISPLAY=none", "TAVIK_AUDIO=none",
                           "TAVIK_SNAPSHOT=out.png", "TAVIK_TERMINAL=kitty", "TAVIK_GIF89A=show"},
                          &errors);
  EXPECT_EQ(s.display, DisplayChoice::kNone);
  EXPECT_EQ(s.audio, AudioChoice::kNone);
  EXPECT_EQ(s.snapshot_path, "out.png");
  EXPECT_EQ(s.terminal, TerminalChoice::kKitty);
  EXPECT_EQ(s.gif89a, Gif89aChoice::kShow);
  EXPECT_EQ(errors, "");
}

TEST(Settings, UnknownValuesAreReportedAndAutoIsUsed) {
  std::string errors;
  // TAVIK_DISPLAYX=none comes last: if names were matched by their beginning only, it would turn
  // the display to kNone.
  const Settings s =
      read({"TAVIK_DISPLAY=screen", "TAVIK_TERMINAL=vt52", "TAVIK_DISPLAYX=none"}, &errors);
  EXPECT_EQ(s.display, DisplayChoice::kAuto);
  EXPECT_EQ(s.terminal, TerminalChoice::kAuto);
  EXPECT_NE(errors.find("TAVIK_DISPLAY=screen"), std::string::npos) << errors;
  EXPECT_NE(errors.find("TAVIK_TERMINAL=vt52"), std::string::npos) << errors;
}

TEST(Settings, Gif89aIsRefusedUnlessShowIsAskedFor) {
  std::string errors;
  EXPECT_EQ(read({"TAVIK_GIF89A=refuse"}, &errors).gif89a, Gif89aChoice::kRefuse);
  EXPECT_EQ(read({}, &errors).gif89a, Gif89aChoice::kRefuse);
  EXPECT_EQ(errors, "");
  // Values are case-sensitive. The whole text is compared below, which works because the two reads
  // above left the shared string empty.
  EXPECT_EQ(read({"TAVIK_GIF89A=SHOW"}, &errors).gif89a, Gif89aChoice::kRefuse);
  EXPECT_EQ(errors, "tavik: TAVIK_GIF89A=SHOW is not one of refuse, show; using refuse\n");
}

}  // namespace
