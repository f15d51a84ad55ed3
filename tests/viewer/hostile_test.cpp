// Damaged and hostile files through the whole program under every switch set: it always
// returns, closes the file, restores text mode and ends the way the file calls for.
#include <gtest/gtest.h>

#include "gif/viewing.h"
#include "host/settings.h"
#include "machine/videomemory.h"
#include "platform/files.h"
#include "support/hostilefiles.h"
#include "support/memoryfiles.h"
#include "support/program.h"
#include "support/recording.h"

namespace {

std::string test_name(const ::testing::TestParamInfo<HostileFile>& info) {
  // GoogleTest takes only letters, digits and underscores in a parameter's name, and no name twice
  // in one instantiation, so two files must differ in more than their punctuation: "a-b" and "a b"
  // would both become "a_b".
  std::string name = info.param.name;
  for (char& c : name) {
    // The cast matters where char is signed, since std::isalnum is undefined for a negative value
    // other than EOF.
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

class HostileFiles : public ::testing::TestWithParam<HostileFile> {};

// Each file under every switch set, with GIF89a refused and shown.
void view_every_way(const HostileFile& file, bool refused_too) {
  // Bits 0 to 2 of the counter are the switches and bit 3 shows GIF89a: 13 is switch set 5, shown.
  // Starting at 8 leaves out the refused half.
  for (uint8_t way = refused_too ? 0 : 8; way < 16; ++way) {
    const uint8_t vmode = way & 7;
    const bool shown = way >= 8;
    SCOPED_TRACE("switches " + std::to_string(vmode) + (shown ? ", GIF89a shown" : ""));
    reset_program();
    if (shown) settings.gif89a = Gif89aChoice::kShow;
    scheduled_key_ms = kAnimationKey_ms;
    add_file("hostile.gif", file.bytes, file.fail_at_byte);
    std::vector<std::string> arguments{"hostile.gif"};
    if (vmode & kColorsOption) arguments.push_back("-c");
    if (vmode & kHalfWidthOption) arguments.push_back("-w");
    if (vmode & kHalfHeightOption) arguments.push_back("-h");
    run_tavik(arguments);

    EXPECT_EQ(recorded_events_starting("mode"), (std::vector<std::string>{"mode 16", "mode 3"}));
    EXPECT_EQ(video_mode, kTextMode);
    EXPECT_EQ(open_file_count(), 0);
    const auto errors = recorded_events_starting("text Error in ReadScreenDesc");
    // The error text is due once for a file with a header error, unless that file is marked as
    // GIF89a and is being shown.
    EXPECT_EQ(errors.size(), file.header_error && !(shown && file.gif89a) ? 1u : 0u);
    const auto beeps = recorded_events_starting("beep");
    const auto keys = recorded_events_starting("key");
    switch (file.ending) {
      case Ending::kTrailer:
        EXPECT_EQ(beeps, std::vector<std::string>{"beep 440"});
        EXPECT_EQ(keys.size(), 1u);
        break;
      case Ending::kSilent:
        EXPECT_TRUE(beeps.empty());
        EXPECT_TRUE(keys.empty());
        break;
      case Ending::kFailedRead:
        EXPECT_EQ(beeps, std::vector<std::string>{"beep 1331"});
        EXPECT_TRUE(keys.empty());
        break;
      case Ending::kKeyDuringAnimation:
        EXPECT_EQ(beeps, std::vector<std::string>{"beep 440"});
        EXPECT_TRUE(keys.empty());
        // The recorded clock must stand exactly at the scheduled key's time, so an animation that
        // ended by itself earlier, or ran on past the key, fails here.
        EXPECT_EQ(recorded_clock_ms, kAnimationKey_ms);
        break;
    }
  }
}

TEST_P(HostileFiles, EndTheViewingAsTheyCallFor) {
  view_every_way(GetParam(), true);
}

class HostileGif89aFiles : public ::testing::TestWithParam<HostileFile> {};

// The ending listed for these files is checked only with GIF89a shown.
TEST_P(HostileGif89aFiles, EndTheViewingAsTheyCallForWhenShown) {
  view_every_way(GetParam(), false);
}

INSTANTIATE_TEST_SUITE_P(Files, HostileFiles, ::testing::ValuesIn(hostile_files()), test_name);
// The prefix has to differ from the one above because both instantiate the same suite; the next
// line can reuse it for another suite.
INSTANTIATE_TEST_SUITE_P(WellFormed, HostileFiles, ::testing::ValuesIn(valid_files()), test_name);
INSTANTIATE_TEST_SUITE_P(Files, HostileGif89aFiles, ::testing::ValuesIn(gif89a_files()), test_name);

}  // namespace
