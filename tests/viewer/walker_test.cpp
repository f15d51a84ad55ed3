#include "viewer/walker.h"

#include <gtest/gtest.h>

#include "color/colormap.h"
#include "frontends/presentation.h"
#include "gif/viewing.h"
#include "host/problems.h"
#include "host/settings.h"
#include "platform/files.h"
#include "platform/video.h"
#include "raster/geometry.h"
#include "support/gifencoder.h"
#include "support/hostilefiles.h"
#include "support/memoryfiles.h"
#include "support/program.h"
#include "support/recording.h"

namespace {

struct GeometryCase {
  const char* name;
  uint8_t vmode;
  uint16_t left, top, width, height;
  uint16_t left_edge, right_edge, top_edge, bottom_edge;
};

void PrintTo(const GeometryCase& c, std::ostream* os) {
  *os << c.name;
}

class ImageGeometry : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(ImageGeometry, IsScaledForTheOptionsIn16Bits) {
  const GeometryCase& c = GetParam();
  reset_program();
  VMode = c.vmode;
  LeftEdge = c.left;
  TopEdge = c.top;
  Set_Image_Geometry(c.width, c.height);
  EXPECT_EQ(LeftEdge, c.left_edge);
  EXPECT_EQ(RightEdge, c.right_edge);
  EXPECT_EQ(TopEdge, c.top_edge);
  EXPECT_EQ(BottomEdge, c.bottom_edge);
  EXPECT_EQ(X, LeftEdge);
  EXPECT_EQ(dotx, LeftEdge);
  EXPECT_EQ(Y, TopEdge);
  EXPECT_EQ(doty, TopEdge);
  EXPECT_EQ(InterlacePass, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImageGeometry,
    ::testing::Values(
        GeometryCase{"None", 0, 100, 101, 50, 51, 100, 149, 101, 151},
        GeometryCase{"Mixtures", kColorsOption, 100, 101, 50, 51, 200, 249, 101, 151},
        GeometryCase{"HalfWidth", kHalfWidthOption, 100, 101, 50, 51, 50, 99, 101, 151},
        GeometryCase{"MixturesHalfWidth", kColorsOption | kHalfWidthOption, 100, 101, 50, 51, 100,
                     149, 101, 151},
        GeometryCase{"HalfHeightOdd", kHalfHeightOption, 100, 101, 50, 51, 100, 149, 50, 75},
        GeometryCase{"HalfHeightEven", kHalfHeightOption, 100, 101, 50, 50, 100, 149, 50, 74},
        GeometryCase{"HalfHeightOneRow", kHalfHeightOption, 0, 9, 5, 1, 0, 4, 4, 4},
        GeometryCase{"HeightZeroWraps", 0, 0, 0, 5, 0, 0, 4, 0, 65535},
        GeometryCase{"HeightZeroHalfHeight", kHalfHeightOption, 0, 10, 5, 0, 0, 4, 5, 4},
        GeometryCase{"WidthZero", 0, 7, 0, 0, 1, 7, 6, 0, 0},
        GeometryCase{"MixturesLoseTheTopBit", kColorsOption | kHalfWidthOption, 65535, 0, 2, 1,
                     32767, 32768, 0, 0},
        GeometryCase{"RightEdgeWraps", 0, 65535, 65535, 2, 3, 65535, 0, 65535, 1}));

std::vector<uint8_t> color_map_sources;
void record_color_map_source() {
  color_map_sources.push_back(ColorMapSource);
}

class StreamWalker : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_program();
    color_map_sources.clear();
  }

  void walk(const std::vector<uint8_t>& bytes, std::size_t fail_at = kNeverFails) {
    add_file("walk.gif", bytes, fail_at);
    gif_file = file_open("walk.gif", 0);
    DisplayPictures(record_color_map_source);
  }
};

GifImage small_image(uint8_t index, std::vector<ColorMapEntry> local_map = {}) {
  GifImage image;
  image.width = 4;
  image.height = 2;
  image.pixels.assign(8, index);
  image.local_map = std::move(local_map);
  image.lzw.root_size = 2;
  return image;
}

TEST_F(StreamWalker, NoMapsDrawInColrMapAsItStood) {
  ColrMap[1] = ColrMapEntry{9, 9};
  GifFile file;
  file.images.push_back(small_image(1));
  walk(encode_gif(file));
  EXPECT_TRUE(color_map_sources.empty());
  EXPECT_EQ(ColorMapSource, kNoMap);
  EXPECT_EQ(screen_color_at(video_memory, 3, 1), 9);
  EXPECT_EQ(recorded_events, (std::vector<std::string>{"beep 440", "key"}));
}

TEST_F(StreamWalker, LocalMapHoldsForItsOwnImageOnly) {
  GifFile file;
  file.global_map = ramp_map(2);
  file.images.push_back(small_image(1, ramp_map(3)));
  file.images.push_back(small_image(2));
  walk(encode_gif(file));
  EXPECT_EQ(color_map_sources, (std::vector<uint8_t>{kGlobalMap, kLocalMap, kGlobalMap}));
}

TEST_F(StreamWalker, ExtensionsAreSkippedWhole) {
  GifFile file;
  file.global_map = ramp_map(1);
  file.images.push_back(small_image(1));
  // '!' 0xF9            extension introducer, label 0xF9 (graphics control)
  // 4 'a' 'b' 'c' 'd'    a sub-block of 4 bytes, skipped unread
  // 0                    block terminator
  file.extensions_before_images.push_back({'!', 0xF9, 4, 'a', 'b', 'c', 'd', 0});
  // '!' 0xFE 0           extension introducer, label 0xFE (comment), at once the terminator
  file.extensions_before_images.push_back({'!', 0xFE, 0});
  walk(encode_gif(file));
  EXPECT_EQ(color_map_sources.size(), 2u) << "the image after the extensions was read";
  EXPECT_EQ(recorded_events_starting("beep"), std::vector<std::string>{"beep 440"});
}

TEST_F(StreamWalker, UnknownSeparatorOrEndOfDataEndsSilently) {
  GifFile file;
  file.global_map = ramp_map(1);
  file.images.push_back(small_image(1));
  file.trailer = false;
  std::vector<uint8_t> bytes = encode_gif(file);
  walk(bytes);
  EXPECT_TRUE(recorded_events.empty()) << "end of data where a separator is due";

  reset_program();
  bytes.push_back(0x00);  // where a separator is due: neither ',' nor '!' nor ';'
  bytes.push_back(';');   // a trailer that must not be reached
  walk(bytes);
  EXPECT_TRUE(recorded_events.empty()) << "a 00h separator";
}

// After the header, '!' alone: the file ends before the extension's label; or '!' 0x01 5 0:
// label 0x01 (plain text), a sub-block of 5 bytes of which only one is in the file.
TEST_F(StreamWalker, ExtensionCutShortEndsSilently) {
  for (std::vector<uint8_t> tail :
       {std::vector<uint8_t>{'!'}, std::vector<uint8_t>{'!', 1, 5, 0}}) {
    reset_program();
    // 'G' 'I' 'F' '8' '7' 'a'  signature
    // 1 0 1 0                  screen width 1, height 1, low byte first
    // 0 = 0b0_000_0_000        flags: no global map
    // 0 0                      background colour index 0, aspect byte 0
    std::vector<uint8_t> bytes{'G', 'I', 'F', '8', '7', 'a', 1, 0, 1, 0, 0, 0, 0};
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    walk(bytes);
    EXPECT_TRUE(recorded_events.empty());
  }
}

// 'G' 'I' 'F' '8' '9' 'a'  signature, refused while GIF89a is not shown
// 1 0 1 0                  screen width 1, height 1, low byte first
// 0x80 = 0b1_000_0_000     flags: a global map of 2 entries, not read after the refusal
// 0 0                      background colour index 0, aspect byte 0
// ';'                      byte 14: the trailer
TEST_F(StreamWalker, WrongSignatureIsReportedAndTheWalkGoesOnAtByte14) {
  walk({'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, ';'});
  EXPECT_EQ(recorded_events,
            (std::vector<std::string>{"text Error in ReadScreenDesc\n", "beep 440", "key"}));
}

// 'G' 'I' 'F' '8' '7' 'a'  signature
// 1 0 1 0                  screen width 1, height 1, low byte first
// 0x81 = 0b1_000_0_001     flags: a global map of 4 entries
// 0 0                      background colour index 0, aspect byte 0
// 255 255 255              entry 0, white; the file ends before entry 1
TEST_F(StreamWalker, GlobalMapCutShortIsMatchedAsFarAsRead) {
  walk({'G', 'I', 'F', '8', '7', 'a', 1, 0, 1, 0, 0x81, 0, 0, 255, 255, 255});
  EXPECT_EQ(recorded_events, (std::vector<std::string>{"text Error in ReadScreenDesc\n"}));
  EXPECT_EQ(color_map_sources, std::vector<uint8_t>{kGlobalMap});
  EXPECT_EQ(DefaultNumColors, 4);
}

TEST_F(StreamWalker, ReadErrorMidFileBeepsOnceAndTheViewingEnds) {
  GifFile file;
  file.global_map = ramp_map(8);
  GifImage image = small_image(0);
  image.width = 300;
  image.height = 200;
  image.pixels.resize(300 * 200);
  for (std::size_t i = 0; i < image.pixels.size(); ++i)
    image.pixels[i] = static_cast<uint8_t>(i * 31 / 7);
  image.lzw.root_size = 8;
  file.images.push_back(image);
  const std::vector<uint8_t> bytes = encode_gif(file);
  ASSERT_GT(bytes.size(), 3 * 4096u);
  add_file("broken.gif", bytes, 2 * 4096 + 100);
  run_tavik({"broken.gif"});
  EXPECT_EQ(recorded_events_starting("beep"), std::vector<std::string>{"beep 1331"});
  EXPECT_TRUE(recorded_events_starting("key").empty());
  EXPECT_EQ(recorded_events_starting("mode"), (std::vector<std::string>{"mode 16", "mode 3"}));
  EXPECT_EQ(open_file_count(), 0);
}

TEST_F(StreamWalker, ImageLandsInItsColours) {
  GifFile file;
  file.global_map = {{0, 0, 0}, {255, 85, 85}};  // black, light red
  GifImage image = small_image(1);
  image.left = 10;
  image.top = 3;
  file.images.push_back(image);
  add_file("pic.gif", encode_gif(file));
  gif_file = file_open("pic.gif", 0);
  set_video_mode(kGraphicsMode);
  DisplayPictures(RGBColor);
  EXPECT_EQ(screen_color_at(video_memory, 10, 3), 12);
  EXPECT_EQ(screen_color_at(video_memory, 13, 4), 12);
  EXPECT_EQ(screen_color_at(video_memory, 14, 4), 0);
  EXPECT_EQ(screen_color_at(video_memory, 9, 3), 0);
}

// What standard error says of a file after its viewing.
struct MessageCase {
  const char* name;
  std::vector<uint8_t> bytes;
  bool gif89a_shown;
  std::vector<std::string> problems;  // after "tavik: m.gif: "
};

void PrintTo(const MessageCase& c, std::ostream* os) {
  *os << c.name;
}

class ViewingMessages : public ::testing::TestWithParam<MessageCase> {};

TEST_P(ViewingMessages, SayWhatHappened) {
  const MessageCase& c = GetParam();
  reset_program();
  if (c.gif89a_shown) settings.gif89a = Gif89aChoice::kShow;
  add_file("m.gif", c.bytes);
  run_tavik({"m.gif"});
  std::vector<std::string> expected;
  for (const std::string& problem : c.problems) expected.push_back("tavik: m.gif: " + problem);
  EXPECT_EQ(reported_problems(), expected);
}

// 'G' 'I' 'F' '8' '7' 'a' or '9' 'a'  signature
// 4 0 2 0                  screen width 4, height 2, low byte first
// flags                    0x00: no global map; 0x81 = 0b1_000_0_001: a map of 4 entries
// 0 0                      background colour index 0, aspect byte 0
std::vector<uint8_t> header(char version, uint8_t flags) {
  return {'G', 'I', 'F', '8', static_cast<uint8_t>(version), 'a', 4, 0, 2, 0, flags, 0, 0};
}

std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// ',' 0 0 0 0 4 0 2 0      image separator; left 0, top 0, width 4, height 2
// flags                    0x00: no local map; 0x80 = 0b1_0_000_000: a local map of 2 entries
std::vector<uint8_t> image_desc(uint8_t flags) {
  return {',', 0, 0, 0, 0, 4, 0, 2, 0, flags};
}

// Its pixels are 1, the transparent index, but the first.
std::vector<uint8_t> gif89a_without_global_map() {
  GifFile file;
  file.gif89a = true;
  file.images.push_back(small_image(1, ramp_map(1)));
  file.images[0].pixels[0] = 0;
  file.images[0].control = GifControl{.disposal = 0, .delay_cs = 5, .transparent = 1};
  return encode_gif(file);
}

std::vector<uint8_t> image_without_end_code(bool gif89a) {
  GifFile file;
  file.gif89a = gif89a;
  file.global_map = ramp_map(2);
  file.images = {small_image(1), small_image(2), small_image(3)};
  file.images[1].lzw.end_code = false;
  return encode_gif(file);
}

const std::vector<uint8_t> kTrailerByte{';'};
const std::vector<uint8_t> kMap4{0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
const std::vector<uint8_t> kPixelData = lzw_image_data({0, 1, 2, 3, 3, 2, 1, 0}, {.root_size = 2});

INSTANTIATE_TEST_SUITE_P(
    Files, ViewingMessages,
    ::testing::Values(
        // The trailer where the image's code size is due: 59 is ';'.
        MessageCase{"ImageFollowedByTheTrailer",
                    header('7', 0) + image_desc(0) + kTrailerByte,
                    false,
                    {"image 1 has no data: the trailer follows its descriptor"}},
        MessageCase{"CodeSizeOutOfRange",
                    header('7', 0) + image_desc(0) + std::vector<uint8_t>{12, 1, 0, 0, ';'},
                    false,
                    {"image 1 has a code size of 12, outside 2 to 9; the rest of the file is not "
                     "shown"}},
        MessageCase{"RefusedGif89aWithoutGlobalMapHasItsImagesDrawn",
                    gif89a_without_global_map(),
                    false,
                    {"a GIF89a file with transparent pixels; Tavik shows GIF87a files, and drew "
                     "its image without its transparency. To show it, run it with "
                     "TAVIK_GIF89A=show (no GIF87a file shows them so)"}},
        MessageCase{"ShownGif89aWithoutGlobalMap", gif89a_without_global_map(), true, {}},
        // After the refusal the walk reads the global map's first byte, 0, as a separator;
        // shown, the file would stop at the trailer where the code size is due.
        MessageCase{"RefusedGif89aWithGlobalMap",
                    header('9', 0x81) + kMap4 + image_desc(0) + kTrailerByte,
                    false,
                    {"a damaged GIF89a file; Tavik shows GIF87a files, and TAVIK_GIF89A=show "
                     "shows nothing of it either: image 1 has no data: the trailer follows its "
                     "descriptor"}},
        // After the header (13 bytes), the map (12) and the descriptor (10) the code size is
        // byte 35, the sub-block's count byte 36, its data bytes 37 to 236 and the terminator
        // byte 237: the end code ends in byte 38.
        MessageCase{
            "EndCodeInsideTheImageData",
            header('7', 0x81) + kMap4 + image_desc(0) + end_code_inside_the_data() + kTrailerByte,
            false,
            {"image 1 is damaged: an end code stops it at byte 38, inside its data, which "
             "go on to byte 237; the rest of the file is not shown"}},
        MessageCase{
            "EndCodeInsideTheImageDataShown",
            header('9', 0x81) + kMap4 + image_desc(0) + end_code_inside_the_data() + kTrailerByte,
            true,
            {"image 1 is damaged: an end code stops it at byte 38, inside its data, which "
             "go on to byte 237; the rest of the file is not shown"}},
        // Screen flags 0x8B = 0b1_000_1_011: bit 3 makes 12 bits per pixel, 4,096 entries;
        // the file holds the 16 of bits 2-0, then an image.
        MessageCase{"ScreenFlagsAskForMoreThanTheMapHolds",
                    header('7', 0x8B) + std::vector<uint8_t>(48, 0x20) + image_desc(0) +
                        kPixelData + kTrailerByte,
                    false,
                    {"the file ends inside its global colour map. The screen descriptor's flags "
                     "set bit 3, which GIF87a reserves, and so ask for a colour map of 4,096 "
                     "entries; most writers meant 16"}},
        // Screen flags 0x8F = 0b1_000_1_111: 16 bits per pixel, so no entry is read, and the
        // first of the 256 that the file holds is taken for a separator.
        MessageCase{"ScreenFlagsAskForTooManyEntriesToRead",
                    header('7', 0x8F) + std::vector<uint8_t>(768, 0) + kTrailerByte,
                    false,
                    {"no block starts with byte 0x00 at byte 13; the rest of the file is not "
                     "shown. The screen descriptor's flags set bit 3, which GIF87a reserves, and "
                     "so ask for a colour map of 65,536 entries, too many for any of them to be "
                     "read; most writers meant 256"}},
        // Image flags 0x89 = 0b1_0_001_001: a local map of 1,024 entries where the file holds
        // 4.
        MessageCase{"ImageFlagsAskForMoreThanTheMapHolds",
                    header('7', 0) + image_desc(0x89) + kMap4 + kPixelData + kTrailerByte,
                    false,
                    {"the file ends in image 1, before its trailer. Image 1's flags set bit 3, "
                     "which GIF87a reserves, and so ask for a colour map of 1,024 entries; most "
                     "writers meant 4"}},
        MessageCase{"CutInsideTheSignature",
                    {'G', 'I', 'F', '8'},
                    false,
                    {"the file ends inside its screen descriptor"}},
        MessageCase{"CutInsideTheScreenDescriptor",
                    {'G', 'I', 'F', '8', '7', 'a', 4, 0},
                    false,
                    {"the file ends inside its screen descriptor"}},
        MessageCase{"CutInsideTheGlobalMap",
                    header('7', 0x81) + std::vector<uint8_t>{0, 0, 0, 255},
                    false,
                    {"the file ends inside its global colour map"}},
        MessageCase{"NotAGifFile", {'G', 'I', 'X', '8', '7', 'a'}, false, {"not a GIF file"}},
        MessageCase{"ShownGif89aImageWithoutEndCode", image_without_end_code(true), true, {}},
        MessageCase{"Gif87aImageWithoutEndCode",
                    image_without_end_code(false),
                    true,
                    {"image 2 ends before its end code; the rest of the file is not shown"}}));

}  // namespace
