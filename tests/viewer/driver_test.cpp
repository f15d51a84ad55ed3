/*
 * Runs run_tavik with one argument list at a time and checks what it leaves behind: the rows of
 * the text screen, the cursor, the log of recorded events, the switch bits in VMode and the count
 * of open files. A run that shows usage stops with the opening banner still on the screen, while a
 * missing file, an empty name or a finished viewing leads to the closing banner. The state is
 * global, so reset_program comes before files are added and before a run.
 */
#include <gtest/gtest.h>

#include "gif/viewing.h"
#include "machine/textscreen.h"
#include "platform/files.h"
#include "support/memoryfiles.h"
#include "support/program.h"
#include "support/recording.h"

namespace {

// The smallest file the walker accepts: signature, screen descriptor without a map, trailer.
// 'G' 'I' 'F' '8' '7' 'a'  signature
// 64 0                     screen width 64, low byte first
// 32 0                     screen height 32
// 0 = 0b0_000_0_000        flags: no global map
// 0                        background colour index 0
// 0                        aspect byte, 0: not given
// ';'                      trailer
const std::vector<uint8_t> kHeaderAndTrailer{'G', 'I', 'F', '8', '7', 'a', 64,
                                             0,   32,  0,   0,   0,   0,   ';'};

// Expected rows 11 to 15. The empty second row comes from the two line feeds that end the first
// usage print, so four prints fill five rows.
const char* const kUsage[] = {
    " USAGE: Tavik name.GIF -c -w -h",
    "",
    "             -c 122 colors; otherwise 16 CGA colors",
    "             -w display half width picture",
    "             -h display half high picture",
};

// Only the first six characters of row 5 are compared, so the rest of that line can change without
// breaking the tests.
void expect_opening_banner() {
  EXPECT_EQ(text_screen_row(5).substr(0, 6), " Tavik");
  EXPECT_EQ(text_screen_row(7), " GIF is a trademark of CompuServe Incorporated.");
}

// The last usage line has no line feed, so the cursor rests on row 15 just past its text. A single
// clear means that nothing wiped the opening banner, which is why its rows can still be checked
// here.
void expect_usage_only() {
  expect_opening_banner();
  for (int16_t i = 0; i < 5; ++i) EXPECT_EQ(text_screen_row(11 + i), kUsage[i]) << "row " << 11 + i;
  EXPECT_EQ(cursor_row, 15);
  EXPECT_EQ(cursor_column, static_cast<int16_t>(std::string(kUsage[4]).size()));
  EXPECT_TRUE(recorded_events_starting("mode").empty());
  EXPECT_EQ(recorded_events_starting("clear").size(), 1u) << "no closing banner";
}

// The empty row 5 shows that the opening banner is gone. Rows compared only with the empty string
// must hold some text, whatever its wording. Call this after the run, as it reads the screen as it
// stands.
void expect_closing_banner() {
  EXPECT_EQ(text_screen_row(5), "");
  EXPECT_EQ(text_screen_row(7).substr(0, 6), " Tavik");
  EXPECT_NE(text_screen_row(8), "");
  EXPECT_EQ(text_screen_row(8)[0], 'T') << "row 8 starts at column 0";
  EXPECT_EQ(text_screen_row(9), "");
  EXPECT_EQ(text_screen_row(10), "G.I.F.- Graphics Interchange Format");
  EXPECT_NE(text_screen_row(11), "");
  EXPECT_EQ(text_screen_row(15)[0], ' ');
  EXPECT_NE(text_screen_row(21), "");
  EXPECT_EQ(cursor_row, 21) << "the closing notice's last line has no line feed";
}

class ProgramDriver : public ::testing::Test {
 protected:
  void SetUp() override { reset_program(); }
};

TEST_F(ProgramDriver, NoArgumentsShowsBannerAndUsage) {
  run_tavik({});
  expect_usage_only();
  EXPECT_EQ(recorded_events_starting("text").size(), 6u) << "two banner lines, four usage prints";
}

// Entries 0 and 1 are the opening banner, so the usage starts at entry 2.
TEST_F(ProgramDriver, UsagePrintsAreTheFourTextsInOrder) {
  run_tavik({});
  const auto texts = recorded_events_starting("text");
  ASSERT_EQ(texts.size(), 6u);
  EXPECT_EQ(texts[2], "text USAGE: Tavik name.GIF -c -w -h\n\n");
  EXPECT_EQ(texts[3], "text              -c 122 colors; otherwise 16 CGA colors\n");
  EXPECT_EQ(texts[4], "text              -w display half width picture\n");
  EXPECT_EQ(texts[5], "text              -h display half high picture");
}

TEST_F(ProgramDriver, MissingFileIsReportedThenClosingBanner) {
  run_tavik({"nosuch.gif"});
  const auto texts = recorded_events_starting("text");
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(texts[2], "text could not open nosuch.gif\n");
  EXPECT_TRUE(recorded_events_starting("mode").empty()) << "no viewing";
  expect_closing_banner();
}

// The third print already belongs to the closing banner, in the place where a missing file would
// have its message.
TEST_F(ProgramDriver, EmptyFileNameTriesNoOpen) {
  run_tavik({""});
  const auto texts = recorded_events_starting("text");
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(texts[2].rfind("text Tavik GIF87a viewer,", 0), 0u) << texts[2];
  expect_closing_banner();
}

// The screen shows the first 127 bytes of a longer name; the file is the one the whole name
// names, never another that shares those bytes.
TEST_F(ProgramDriver, NameLongerThanTheBufferOpensByItsWholeName) {
  // The prefix has 1 + 200 + 1 + 100 = 302 bytes, so all three names here share their first 127:
  // the slash and 126 times 'd'.
  const std::string prefix = "/" + std::string(200, 'd') + "/" + std::string(100, 'n');
  // A signature with no trailer: opening this file by mistake would not give the key event
  // expected below.
  add_file(prefix + "-other.gif", {'G', 'I', 'F', '8', '9', 'a'});
  add_file(prefix + ".gif", kHeaderAndTrailer);
  run_tavik({prefix + ".gif"});
  EXPECT_EQ(recorded_events_starting("mode").size(), 2u);
  EXPECT_EQ(recorded_events_starting("key").size(), 1u) << "the header and trailer were read";
  EXPECT_EQ(std::string(gif_name.data()), prefix.substr(0, 127));

  reset_program();
  run_tavik({prefix + "-missing.gif"});
  const auto texts = recorded_events_starting("text could not open");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], "text could not open " + prefix.substr(0, 127) + "\n");
}

// vmode is compared only when usage is false. The bits are 1 for -c, 2 for -w and 4 for -h, so -h
// -w -c gives 4 + 2 + 1 = 7, and a repeated -c stays 1.
struct SwitchCase {
  std::vector<std::string> arguments;
  bool usage;
  uint8_t vmode;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SwitchCase. The quotes keep an empty argument visible in the test's output.
void PrintTo(const SwitchCase& c, std::ostream* os) {
  for (const std::string& argument : c.arguments) *os << '"' << argument << "\" ";
}

class Switches : public ::testing::TestWithParam<SwitchCase> {
 protected:
  void SetUp() override { reset_program(); }
};

TEST_P(Switches, SetFlagsOrPrintUsage) {
  const SwitchCase& c = GetParam();
  // Both possible names exist, so a usage screen can come only from the switches, not from a file
  // that fails to open.
  add_file("pic.gif", kHeaderAndTrailer);
  add_file("-c", kHeaderAndTrailer);
  run_tavik(c.arguments);
  if (c.usage) {
    expect_usage_only();
  } else {
    EXPECT_EQ(VMode, c.vmode);
    EXPECT_EQ(recorded_events_starting("mode").size(), 2u);
  }
  // Holds for both outcomes: a refused command line must leave no file open either.
  EXPECT_EQ(open_file_count(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, Switches,
    ::testing::Values(
        SwitchCase{{"pic.gif"}, false, 0}, SwitchCase{{"pic.gif", "-c"}, false, 1},
        SwitchCase{{"pic.gif", "-W"}, false, 2}, SwitchCase{{"pic.gif", "-h"}, false, 4},
        SwitchCase{{"pic.gif", "-C", "-h"}, false, 5},
        SwitchCase{{"pic.gif", "-c", "-c"}, false, 1},
        SwitchCase{{"pic.gif", "-h", "-w", "-c"}, false, 7},
        SwitchCase{{"-c"}, false, 0},  // the first argument is always the name
        SwitchCase{{"pic.gif", "-x"}, true, 0}, SwitchCase{{"pic.gif", "-cw"}, true, 0},
        SwitchCase{{"pic.gif", "-c2"}, true, 0}, SwitchCase{{"pic.gif", "c"}, true, 0},
        SwitchCase{{"pic.gif", "--c"}, true, 0}, SwitchCase{{"pic.gif", ""}, true, 0},
        SwitchCase{{"pic.gif", "-c", "junk"}, true, 0}, SwitchCase{{"-c", "pic.gif"}, true, 0},
        SwitchCase{{"pic.gif", "-\xc3\xa7"}, true, 0}));  // only A to Z fold

TEST_F(ProgramDriver, ViewingSwitchesToGraphicsAndBackAndClosesTheFile) {
  add_file("pic.gif", kHeaderAndTrailer);
  run_tavik({"pic.gif"});
  const auto modes = recorded_events_starting("mode");
  ASSERT_EQ(modes.size(), 2u);
  EXPECT_EQ(modes[0], "mode 16");
  EXPECT_EQ(modes[1], "mode 3");
  EXPECT_EQ(recorded_events_starting("beep"), std::vector<std::string>{"beep 440"});
  EXPECT_EQ(recorded_events_starting("key").size(), 1u);
  EXPECT_EQ(open_file_count(), 0);
  expect_closing_banner();
}

TEST_F(ProgramDriver, BlocksWithoutTrailerEndTheViewingWithoutBeepOrKey) {
  // The last byte is replaced, not removed, so the walker meets an unknown block instead of the
  // end of the file. Two mode events are still expected, since the text screen must come back on
  // this path too.
  std::vector<uint8_t> no_trailer = kHeaderAndTrailer;
  no_trailer.back() = 0x00;  // no block starts with 00h
  add_file("pic.gif", no_trailer);
  run_tavik({"pic.gif"});
  EXPECT_EQ(recorded_events_starting("mode").size(), 2u);
  EXPECT_TRUE(recorded_events_starting("beep").empty());
  EXPECT_TRUE(recorded_events_starting("key").empty());
}

}  // namespace
