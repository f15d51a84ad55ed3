// GIF89a shown on request: transparency, disposal, delays, the key during an animation and
// loops, through the walker over the recording front end and its clock.
#include "viewer/animation.h"

#include <gtest/gtest.h>

#include <random>

#include "color/colormap.h"
#include "frontends/frontend.h"
#include "frontends/presentation.h"
#include "gif/viewing.h"
#include "host/settings.h"
#include "platform/files.h"
#include "platform/video.h"
#include "support/gifencoder.h"
#include "support/memoryfiles.h"
#include "support/program.h"
#include "support/recording.h"
#include "viewer/walker.h"

namespace {

using Screen = std::array<uint8_t, kVideoMemoryBytes>;

constexpr uint8_t kBlack = 0, kGreen = 2, kRed = 4, kBrown = 6, kGray = 7;

// The first eight display colours exactly, so that every switch set draws them as they are.
const std::vector<ColorMapEntry> kMap{{0, 0, 0},   {0, 0, 170},   {0, 170, 0},  {0, 170, 170},
                                      {170, 0, 0}, {170, 0, 170}, {170, 85, 0}, {170, 170, 170}};

// The screen after one walk of the file; show chooses TAVIK_GIF89A=show.
// Plays the file with GIF89a shown until a key at key_ms of the recording front end's clock.
void play_until_key(const std::vector<uint8_t>& bytes, int64_t key_ms) {
  reset_program();
  scheduled_key_ms = key_ms;
  settings.gif89a = Gif89aChoice::kShow;
  add_file("anim.gif", bytes);
  gif_file = file_open("anim.gif", 0);
  DisplayPictures(RGBColor);
}

Screen screen_after(const std::vector<uint8_t>& bytes, uint8_t vmode, bool show = true) {
  return video_memory_after(bytes, vmode, show, kNoScheduledKey);
}

// "" when equal, else the first pixel that differs.
std::string difference(const Screen& actual, const Screen& expected) {
  for (int row = 0; row < 200; ++row) {
    for (int column = 0; column < 640; ++column) {
      const int a = screen_color_at(actual, column, row);
      const int e = screen_color_at(expected, column, row);
      if (a != e) {
        return "at (" + std::to_string(column) + ", " + std::to_string(row) +
               "): " + std::to_string(a) + " instead of " + std::to_string(e);
      }
    }
  }
  return "";
}

GifControl control(uint8_t disposal, uint16_t delay_cs,
                   std::optional<uint8_t> transparent = std::nullopt) {
  GifControl c;
  c.disposal = disposal;
  c.delay_cs = delay_cs;
  c.transparent = transparent;
  return c;
}

GifImage filled(uint16_t left, uint16_t top, uint16_t width, uint16_t height, uint8_t index) {
  GifImage image;
  image.left = left;
  image.top = top;
  image.width = width;
  image.height = height;
  image.pixels.assign(std::size_t{width} * height, index);
  image.lzw.root_size = 3;
  return image;
}

GifFile animation(std::vector<GifImage> images) {
  GifFile file;
  file.gif89a = true;
  file.global_map = kMap;
  file.images = std::move(images);
  return file;
}

const GifImage kBackground = filled(0, 0, 640, 40, kGreen);

// A picture whose columns 1, 4, 7, ... are all colour index `stripe`, so that rows which share
// a screen row under -h agree on which of their pixels are transparent.
GifImage striped(uint16_t left, uint16_t top, uint16_t width, uint16_t height, bool interlaced,
                 uint8_t stripe) {
  GifImage image = filled(left, top, width, height, 0);
  image.interlaced = interlaced;
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) {
      image.pixels[std::size_t(row) * width + column] =
          column % 3 == 1 ? stripe : static_cast<uint8_t>(1 + (row + column) % 3 * 2);
    }
  }
  return image;
}

class AnimationSwitches : public ::testing::TestWithParam<uint8_t> {};

TEST_P(AnimationSwitches, TransparentPixelsLeaveTheScreenAndPlaceTheRestAsDrawn) {
  const uint8_t vmode = GetParam();
  for (bool interlaced : {false, true}) {
    SCOPED_TRACE(interlaced ? "interlaced" : "in row order");
    GifImage opaque = striped(8, 6, 24, 13, interlaced, kRed);
    opaque.control = GifControl{};
    GifImage transparent = opaque;
    transparent.control->transparent = kRed;
    // The same picture with its red stripes drawn brown shows where the stripes land.
    GifImage marked = striped(8, 6, 24, 13, interlaced, kBrown);
    const Screen before = screen_after(encode_gif(animation({kBackground})), vmode);
    const Screen drawn = screen_after(encode_gif(animation({kBackground, opaque})), vmode);
    const Screen stripes = screen_after(encode_gif(animation({kBackground, marked})), vmode);
    const Screen shown = screen_after(encode_gif(animation({kBackground, transparent})), vmode);
    Screen expected = drawn;
    int transparent_pixels = 0;
    for (int row = 0; row < 200; ++row) {
      for (int column = 0; column < 640; ++column) {
        if (screen_color_at(stripes, column, row) == screen_color_at(drawn, column, row)) continue;
        ++transparent_pixels;
        // Written back through the planes: the colour of the screen before.
        const uint8_t color = screen_color_at(before, column, row);
        const unsigned offset = (row % 2) * 0x2000 + (row / 2) * 80 + column / 8;
        const uint8_t bit = static_cast<uint8_t>(0x80 >> (column % 8));
        const std::array<uint8_t, 4> plane_bits{8, 1, 2, 4};
        for (int plane = 0; plane < 4; ++plane) {
          uint8_t& byte = expected[plane * 0x4000 + offset];
          byte = static_cast<uint8_t>((color & plane_bits[plane]) ? byte | bit : byte & ~bit);
        }
      }
    }
    EXPECT_GT(transparent_pixels, 0);
    EXPECT_EQ(difference(shown, expected), "");
    EXPECT_NE(difference(shown, drawn), "");
  }
}

struct BoxCase {
  const char* name;
  uint16_t left, top, width, height;
  bool interlaced;
};

TEST_P(AnimationSwitches, DisposalClearsRestoresOrKeepsTheBoxAsPlaced) {
  const uint8_t vmode = GetParam();
  const GifImage next = filled(300, 150, 1, 1, kGray);
  for (const BoxCase& box :
       {BoxCase{"inside", 8, 6, 24, 12, false}, BoxCase{"interlaced", 9, 7, 23, 13, true},
        BoxCase{"wrapping-the-rows", 630, 195, 20, 10, false}}) {
    SCOPED_TRACE(box.name);
    GifImage image = striped(box.left, box.top, box.width, box.height, box.interlaced, kRed);
    GifImage black = filled(box.left, box.top, box.width, box.height, kBlack);
    black.interlaced = box.interlaced;
    const Screen before = screen_after(encode_gif(animation({kBackground, next})), vmode);
    const Screen kept = screen_after(encode_gif(animation({kBackground, image, next})), vmode);
    const Screen cleared =
        screen_after(encode_gif(animation({kBackground, image, black, next})), vmode);
    for (uint8_t disposal = 0; disposal < 8; ++disposal) {
      SCOPED_TRACE("disposal " + std::to_string(disposal));
      image.control = control(disposal, 0);
      const Screen shown = screen_after(encode_gif(animation({kBackground, image, next})), vmode);
      const Screen& expected = disposal == 2 ? cleared : disposal == 3 ? before : kept;
      EXPECT_EQ(difference(shown, expected), "");
    }
  }
}

TEST_P(AnimationSwitches, TheLastImageIsNotDisposedOfWithoutAnotherRound) {
  const uint8_t vmode = GetParam();
  GifImage image = striped(8, 6, 24, 12, false, kRed);
  const Screen kept = screen_after(encode_gif(animation({kBackground, image})), vmode);
  for (const uint8_t disposal : std::initializer_list<uint8_t>{2, 3}) {
    image.control = control(disposal, 0);
    EXPECT_EQ(difference(screen_after(encode_gif(animation({kBackground, image})), vmode), kept),
              "");
  }
}

TEST_P(AnimationSwitches, Gif87aFilesStayAsTheyAreWhenGif89aIsShown) {
  const uint8_t vmode = GetParam();
  GifImage image = striped(8, 6, 24, 12, false, kRed);
  image.control = control(2, 50, kRed);
  GifFile file = animation({kBackground, image, filled(300, 150, 1, 1, kGray)});
  file.gif89a = false;
  file.loop_count = 0;
  const Screen refused = screen_after(encode_gif(file), vmode, false);
  const std::vector<std::string> refused_events = recorded_events;
  EXPECT_EQ(difference(screen_after(encode_gif(file), vmode, true), refused), "");
  EXPECT_EQ(recorded_events, refused_events);
}

// A 16-colour global map and a local map of 8, written with flags 0xF3 = 0b1_111_0_011 and
// 0x82 = 0b1_0_0_00_010; the same file with the sort flags set: 0xFB = 0b1_111_1_011 and
// 0xA2 = 0b1_0_1_00_010. The colour maps keep their sizes, so the screens agree.
TEST_P(AnimationSwitches, Gif89aSortFlagKeepsThreeBitMapSize) {
  const uint8_t vmode = GetParam();
  GifFile file = animation({striped(8, 6, 24, 12, false, kRed), filled(300, 150, 3, 2, kGray)});
  file.global_map.resize(16, ColorMapEntry{255, 255, 255});
  file.images[0].local_map = kMap;
  const std::vector<uint8_t> unsorted = encode_gif(file);
  // The screen descriptor's flags; the first image's separator follows the global map, and
  // its flags follow four words.
  constexpr std::size_t kScreenFlags = 10, kImageFlags = 13 + 3 * 16 + 9;
  std::vector<uint8_t> sorted = unsorted;
  ASSERT_EQ(sorted[kScreenFlags], 0xF3);
  ASSERT_EQ(sorted[kImageFlags - 9], ',');
  ASSERT_EQ(sorted[kImageFlags], 0x82);
  sorted[kScreenFlags] = 0xFB;
  sorted[kImageFlags] = 0xA2;
  const Screen expected = screen_after(unsorted, vmode);
  const std::vector<std::string> expected_events = recorded_events;
  EXPECT_EQ(difference(screen_after(sorted, vmode), expected), "");
  EXPECT_EQ(recorded_events, expected_events);
  EXPECT_EQ(recorded_events_starting("beep"), std::vector<std::string>{"beep 440"});
}

// Image 2 of three ends at its block terminator without an end code. Shown, the walk goes on
// with the next block as after an end code, and the screen and the pauses are those of the
// whole file; a GIF87a file ends its walk there, as before. Image 2's codes, 4 bits each (code
// size 3): the clear code 8, the pixels 1, 4 and 1, and the end code 9 or none; without it the
// data are two whole bytes, with no padding bits that would read as one more code.
TEST_P(AnimationSwitches, AnImageWithoutItsEndCodeEndsAtItsTerminator) {
  const uint8_t vmode = GetParam();
  GifImage middle = filled(8, 6, 3, 1, 0);
  middle.control = control(0, 5);
  const std::vector<std::pair<int, int>> codes{{8, 4}, {1, 4}, {4, 4}, {1, 4}};
  middle.raw_data = code_stream_data(3, codes);
  GifFile file = animation({kBackground, middle, filled(300, 150, 3, 2, kGray)});
  std::vector<std::pair<int, int>> ended = codes;
  ended.push_back({9, 4});
  file.images[1].raw_data = code_stream_data(3, ended);
  const Screen whole = screen_after(encode_gif(file), vmode);
  const std::vector<std::string> whole_events = recorded_events;
  file.images[1].raw_data = code_stream_data(3, codes);
  EXPECT_EQ(difference(screen_after(encode_gif(file), vmode), whole), "");
  EXPECT_EQ(recorded_events, whole_events);
  EXPECT_EQ(recorded_events_starting("beep"), std::vector<std::string>{"beep 440"});

  file.gif89a = false;
  screen_after(encode_gif(file), vmode);
  EXPECT_TRUE(recorded_events_starting("beep").empty()) << "the walk ended at image 2";
  EXPECT_TRUE(recorded_events_starting("key").empty());
}

INSTANTIATE_TEST_SUITE_P(EverySwitchSet, AnimationSwitches, ::testing::Range<uint8_t>(0, 8));

GifImage timed(uint16_t left, uint16_t delay_cs) {
  GifImage image = filled(left, 0, 4, 4, kRed);
  image.control = control(0, delay_cs);
  return image;
}

std::vector<std::string> pauses_and_endings() {
  std::vector<std::string> events;
  for (const std::string& event : recorded_events) {
    if (event.rfind("pause", 0) == 0 || event.rfind("beep", 0) == 0 || event == "key") {
      events.push_back(event);
    }
  }
  return events;
}

TEST(Animation, EachImageWaitsItsDelayAndTinyDelaysAreShownAsATenth) {
  screen_after(
      encode_gif(animation({timed(0, 5), timed(8, 0), timed(16, 1), timed(24, 2), timed(32, 250)})),
      0);
  EXPECT_EQ(pauses_and_endings(),
            (std::vector<std::string>{"pause 50", "pause 100", "pause 100", "pause 20",
                                      "pause 2500", "beep 440", "key"}));
  EXPECT_EQ(recorded_clock_ms, 2770);
}

// Showing the complete screen before each pause costs 30 ms: the pauses are shorter by as much,
// so that every image still gives way to the next one delay after the last.
TEST(Animation, ShowingAnImageDoesNotAddToItsDelay) {
  const std::vector<uint8_t> bytes =
      encode_gif(animation({timed(0, 10), timed(8, 10), timed(16, 10)}));
  reset_program();
  recorded_show_ms = 30;
  settings.gif89a = Gif89aChoice::kShow;
  add_file("anim.gif", bytes);
  gif_file = file_open("anim.gif", 0);
  DisplayPictures(RGBColor);
  EXPECT_EQ(recorded_events_starting("pause"),
            (std::vector<std::string>{"pause 70", "pause 70", "pause 70"}));
}

// Whatever pace the front end's progress keeps, every image's pause, the key wait and the end
// of the viewing come with the whole screen shown.
TEST(Animation, EveryPauseTheKeyWaitAndTheEndShowTheCompleteScreen) {
  reset_program();
  settings.gif89a = Gif89aChoice::kShow;
  add_file("anim.gif", encode_gif(animation({timed(0, 30), timed(8, 30), timed(16, 30)})));
  run_tavik({"anim.gif"});
  EXPECT_EQ(recorded_complete_screens,
            (std::vector<uint8_t>{kPauseMoment, kPauseMoment, kPauseMoment, kKeyWaitMoment,
                                  kViewingEndMoment}));
}

// After a pause longer than the interval of progress views, the next image decodes at once:
// it is shown whole at its own pause, not first in part by a progress view. Its noise takes
// several reads of the file, each of which may give one.
TEST(Animation, AnImageAfterAPauseIsShownWholeNotFirstInPart) {
  reset_program();
  recorded_pause_sleep_ms = 80;
  settings.gif89a = Gif89aChoice::kShow;
  std::mt19937 random(5);
  std::vector<GifImage> images;
  for (int image = 0; image < 3; ++image) {
    GifImage noise = filled(0, 0, 200, 100, kRed);
    for (uint8_t& pixel : noise.pixels) pixel = static_cast<uint8_t>(random() % 16);
    noise.control = control(0, 10);
    images.push_back(noise);
  }
  const std::vector<uint8_t> bytes = encode_gif(animation(images));
  ASSERT_GT(bytes.size(), 3 * 8192u);
  add_file("anim.gif", bytes);
  run_tavik({"anim.gif"});
  ASSERT_EQ(recorded_events_starting("pause").size(), 3u);
  for (const std::size_t pauses : recorded_progress_pauses) EXPECT_EQ(pauses, 0u);
}

// A front end that takes 150 ms to show each image of 100 ms falls behind: an image that is
// complete only when its time is already over comes as a late pause, which the front end may
// leave unshown; the first never does. This one shows every image, so the walk falls a whole
// delay behind and starts its times again from there.
TEST(Animation, AnImageWhoseTimeIsOverWhenCompleteIsALatePause) {
  reset_program();
  recorded_show_ms = 150;
  settings.gif89a = Gif89aChoice::kShow;
  add_file("anim.gif", encode_gif(animation({timed(0, 10), timed(8, 10), timed(16, 10),
                                             timed(24, 10), timed(32, 10)})));
  run_tavik({"anim.gif"});
  EXPECT_EQ(recorded_complete_screens,
            (std::vector<uint8_t>{kPauseMoment, kPauseMoment, kLatePauseMoment, kPauseMoment,
                                  kPauseMoment, kKeyWaitMoment, kViewingEndMoment}));
}

TEST(Animation, AKeyDuringADelayEndsTheAnimationWithTheBeepAndNoSecondKey) {
  const std::vector<uint8_t> bytes =
      encode_gif(animation({timed(0, 5), timed(8, 5), timed(16, 5)}));
  reset_program();
  scheduled_key_ms = 70;
  settings.gif89a = Gif89aChoice::kShow;
  add_file("anim.gif", bytes);
  set_video_mode(kGraphicsMode);
  gif_file = file_open("anim.gif", 0);
  DisplayPictures(RGBColor);
  EXPECT_EQ(pauses_and_endings(), (std::vector<std::string>{"pause 50", "pause 50", "beep 440"}));
  EXPECT_EQ(recorded_clock_ms, 70);
  EXPECT_EQ(screen_color_at(video_memory, 8, 0), kRed);
  EXPECT_EQ(screen_color_at(video_memory, 16, 0), kBlack);  // the third image never came
}

std::vector<std::string> repeated(std::vector<std::string> events, int times) {
  std::vector<std::string> all;
  for (int i = 0; i < times; ++i) all.insert(all.end(), events.begin(), events.end());
  return all;
}

std::vector<std::string> then(std::vector<std::string> events,
                              const std::vector<std::string>& more) {
  events.insert(events.end(), more.begin(), more.end());
  return events;
}

TEST(Animation, ALoopCountOfTwoPlaysThreeRounds) {
  GifFile file = animation({timed(0, 3), timed(8, 4)});
  file.loop_count = 2;
  screen_after(encode_gif(file), 0);
  EXPECT_EQ(pauses_and_endings(), then(repeated({"pause 30", "pause 40"}, 3), {"beep 440", "key"}));
}

TEST(Animation, TheOtherLoopIdentifierCountsToo) {
  GifFile file = animation({timed(0, 3)});
  file.extensions_before_images.push_back(loop_extension(1, "ANIMEXTS1.0"));
  screen_after(encode_gif(file), 0);
  EXPECT_EQ(pauses_and_endings(), then(repeated({"pause 30"}, 2), {"beep 440", "key"}));
}

TEST(Animation, OnlyTheFirstLoopExtensionCounts) {
  GifFile file = animation({timed(0, 3)});
  file.loop_count = 1;
  file.extensions_before_images.push_back(loop_extension(5));
  screen_after(encode_gif(file), 0);
  EXPECT_EQ(pauses_and_endings(), then(repeated({"pause 30"}, 2), {"beep 440", "key"}));
}

TEST(Animation, AnEndlessLoopPlaysUntilAKeyFromTheFileAgain) {
  GifFile file = animation({timed(0, 10), timed(8, 10)});
  file.loop_count = 0;
  const std::vector<uint8_t> bytes = encode_gif(file);
  play_until_key(bytes, 1000);
  EXPECT_EQ(pauses_and_endings(), then(repeated({"pause 100"}, 10), {"beep 440"}));
  EXPECT_EQ(open_file_count(), 1);
}

TEST(Animation, AnEndlessLoopWithoutDelaysWaitsTwentyMillisecondsPerImage) {
  GifFile file = animation({filled(0, 0, 4, 4, kRed), filled(8, 0, 4, 4, kGray)});
  file.loop_count = 0;
  const std::vector<uint8_t> bytes = encode_gif(file);
  play_until_key(bytes, 200);
  EXPECT_EQ(pauses_and_endings(), then(repeated({"pause 40"}, 5), {"beep 440"}));
}

TEST(Animation, AnEndlessLoopOfNoImagesWaitsTooAndTheLaterRoundsKeepTheScreen) {
  GifFile file = animation({});
  file.loop_count = 0;
  const std::vector<uint8_t> bytes = encode_gif(file);
  play_until_key(bytes, 100);
  EXPECT_EQ(pauses_and_endings(), then(repeated({"pause 20"}, 5), {"beep 440"}));
}

TEST(Animation, ALoopingRoundDisposesOfItsLastImageBeforeTheNext) {
  GifImage first = filled(0, 0, 4, 4, kRed);
  first.control = control(0, 10);
  GifImage last = filled(8, 0, 4, 4, kGray);
  last.control = control(2, 10);
  GifFile file = animation({first, last});
  file.loop_count = 0;
  const std::vector<uint8_t> bytes = encode_gif(file);
  reset_program();
  scheduled_key_ms = 250;  // during the second round's first image
  settings.gif89a = Gif89aChoice::kShow;
  add_file("anim.gif", bytes);
  set_video_mode(kGraphicsMode);
  gif_file = file_open("anim.gif", 0);
  DisplayPictures(RGBColor);
  EXPECT_EQ(pauses_and_endings(), then(repeated({"pause 100"}, 3), {"beep 440"}));
  EXPECT_EQ(screen_color_at(video_memory, 0, 0), kRed);
  EXPECT_EQ(screen_color_at(video_memory, 8, 0), kBlack);
}

// A control of any other size is skipped as any extension: the image is drawn opaque, at once.
TEST(Animation, ADamagedControlIsSkipped) {
  GifImage image = filled(0, 0, 4, 4, kRed);
  GifFile file = animation({image});
  // '!' 0xF9                 extension introducer, label 0xF9 (graphics control)
  // 5                        a sub-block of 5 bytes where a control has 4:
  // 0x09 = 0b000_010_0_1       flags: reserved, disposal 2, no user input, transparent
  // 50 0                       delay 50 hundredths, low byte first
  // kRed                       transparent index 4
  // 0                          the fifth byte
  // 0                        block terminator
  file.extensions_before_images.push_back({'!', 0xF9, 5, 0x09, 50, 0, kRed, 0, 0});
  const Screen shown = screen_after(encode_gif(file), 0);
  EXPECT_EQ(screen_color_at(shown, 0, 0), kRed);
  EXPECT_EQ(pauses_and_endings(), (std::vector<std::string>{"beep 440", "key"}));
}

TEST(Animation, AControlOrLoopCutShortEndsTheWalkSilently) {
  const std::vector<uint8_t> header = encode_gif(animation({}));
  const std::vector<uint8_t> start(header.begin(), header.end() - 1);  // without the trailer
  // '!' 0xF9 4 0x09 50: a graphics control's sub-block of 4 cut after its flags (disposal 2,
  //   transparent) and the delay's low byte;
  // '!' 0xF9 4 1 2 3 4: its sub-block whole, but no block terminator;
  // '!' 0xFF 11 'NETSCAPE2.0' 3 1: an application extension's identifier block and the first
  //   byte of the loop sub-block (1: the loop), cut before the count and the terminator.
  for (const std::vector<uint8_t>& cut :
       {std::vector<uint8_t>{'!', 0xF9, 4, 0x09, 50},
        std::vector<uint8_t>{'!', 0xF9, 4, 1, 2, 3, 4},
        std::vector<uint8_t>{'!', 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0',
                             3, 1}}) {
    std::vector<uint8_t> bytes = start;
    bytes.insert(bytes.end(), cut.begin(), cut.end());
    screen_after(bytes, 0);
    EXPECT_EQ(pauses_and_endings(), std::vector<std::string>{});
  }
}

TEST(Animation, Gif89aIsRefusedUnlessShown) {
  const std::vector<uint8_t> bytes = encode_gif(animation({timed(0, 5)}));
  screen_after(bytes, 0, false);
  EXPECT_EQ(recorded_events_starting("text Error in ReadScreenDesc").size(), 1u);
  EXPECT_TRUE(recorded_events_starting("pause").empty());
  screen_after(bytes, 0, true);
  EXPECT_TRUE(recorded_events_starting("text Error in ReadScreenDesc").empty());
  EXPECT_EQ(recorded_events_starting("pause"), std::vector<std::string>{"pause 50"});
}

}  // namespace
