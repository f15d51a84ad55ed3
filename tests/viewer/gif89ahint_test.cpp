// The hint for a refused GIF89a file: what showing it would draw, the damage it would meet, a
// GIF87a copy only where one shows exactly as showing does, and the walk after the hint
// reading on from where it stood.
#include "viewer/gif89ahint.h"

#include <gtest/gtest.h>

#include <cstring>

#include "gif/viewing.h"
#include "host/problems.h"
#include "host/settings.h"
#include "support/gifencoder.h"
#include "support/hostilefiles.h"
#include "support/memoryfiles.h"
#include "support/program.h"
#include "support/recording.h"

namespace {

const std::string kShow = setting_with(Setting::kGif89a, Gif89aChoice::kShow);

GifImage image_at(uint16_t left, std::optional<GifControl> control = std::nullopt) {
  GifImage image;
  image.left = left;
  image.width = 4;
  image.height = 2;
  image.local_map = ramp_map(2);
  image.pixels = {0, 1, 2, 3, 3, 2, 1, 0};
  image.lzw.root_size = 2;
  image.control = control;
  return image;
}

GifControl with_delay(uint16_t delay_cs, uint8_t disposal = 0) {
  GifControl control;
  control.delay_cs = delay_cs;
  control.disposal = disposal;
  return control;
}

GifControl with_transparent(uint8_t index) {
  GifControl control;
  control.transparent = index;
  return control;
}

// The problem lines of a viewing of the file, with the name's prefix taken off.
std::vector<std::string> problems_of(const std::vector<uint8_t>& bytes, bool shown) {
  reset_program();
  settings.gif89a = shown ? Gif89aChoice::kShow : Gif89aChoice::kRefuse;
  scheduled_key_ms = kAnimationKey_ms;
  add_file("pic.gif", bytes);
  run_tavik({"pic.gif"});
  std::vector<std::string> lines;
  for (const std::string& line : reported_problems()) {
    lines.push_back(line.rfind("tavik: pic.gif: ", 0) == 0 ? line.substr(16) : line);
  }
  return lines;
}

std::string hint_for(const std::vector<uint8_t>& bytes) {
  const std::vector<std::string> lines = problems_of(bytes, false);
  return lines.size() == 1 ? lines[0] : "";
}

std::string copy_command(const std::string& options) {
  return "(set -C; t='pic-gif87.gif.part'; : >\"$t\" && { convert 'pic.gif' -set colorspace "
         "sRGB" +
         options + " GIF87:- >>\"$t\" && ln \"$t\" 'pic-gif87.gif'; s=$?; rm \"$t\"; exit $s; })";
}

struct HintCase {
  const char* name;
  std::vector<uint8_t> bytes;
  std::string hint;
};

void PrintTo(const HintCase& c, std::ostream* os) {
  *os << c.name;
}

GifFile gif89a_file(std::vector<GifImage> images, bool global_map = true) {
  GifFile file;
  file.gif89a = true;
  if (global_map) file.global_map = ramp_map(2);
  file.images = std::move(images);
  return file;
}

std::vector<HintCase> hint_cases() {
  const std::string refused = "; Tavik shows GIF87a files";
  const std::string to_show = ". To show it, run it with " + kShow;
  const std::string copy = ", or write a GIF87a copy beside it: " + copy_command("");
  std::vector<HintCase> cases;
  const auto add = [&cases](const char* name, const GifFile& file, const std::string& hint) {
    cases.push_back({name, encode_gif(file), hint});
  };

  // A global map: the walk after the refusal reads its bytes as blocks and draws nothing.
  add("PlainStill", gif89a_file({image_at(0)}), "a GIF89a file" + refused + to_show + copy);
  GifImage interlaced = image_at(0);
  interlaced.height = 9;
  interlaced.pixels.assign(36, 2);
  interlaced.pixels[20] = 1;
  interlaced.interlaced = true;
  add("InterlacedStillKeepsItsInterlacing", gif89a_file({interlaced}),
      "a GIF89a file" + refused + to_show +
          ", or write a GIF87a copy beside it: " + copy_command(" -interlace GIF"));
  // Index 3 is transparent, and no pixel is 3.
  GifImage unused = image_at(0, with_transparent(3));
  unused.pixels = {0, 1, 2, 2, 2, 2, 1, 0};
  add("UnusedTransparentIndexIsNoTransparency", gif89a_file({unused}),
      "a GIF89a file" + refused + to_show + copy);
  add("TransparentPixels", gif89a_file({image_at(0, with_transparent(3))}),
      "a GIF89a file with transparent pixels" + refused + to_show +
          " (no GIF87a file shows them so)");
  // The last graphics control before an image counts.
  GifFile second_control = gif89a_file({image_at(0, with_delay(0))});
  second_control.extensions_before_images = {graphics_control_extension(with_transparent(3))};
  add("LastOfTwoControlsCounts", second_control, "a GIF89a file" + refused + to_show + copy);
  // The delay of a still only holds back the tone, and a loop draws it again as it was.
  GifFile looped_still = gif89a_file({image_at(0, with_delay(50))});
  looped_still.loop_count = 0;
  add("LoopedStillIsNoAnimation", looped_still, "a GIF89a file" + refused + to_show + copy);
  GifFile blinking = gif89a_file({image_at(0, with_delay(50, 2))});
  blinking.loop_count = 0;
  add("LoopedStillClearedEachRoundIsAnAnimation", blinking,
      "a GIF89a animation" + refused + to_show + " (no GIF87a file holds its animation)");
  add("Animation", gif89a_file({image_at(0, with_delay(10)), image_at(8)}),
      "a GIF89a animation" + refused + to_show + " (no GIF87a file holds its animation)");
  // Several images without delays: showing draws them as a GIF87a file would, but the GIF87a
  // copy that ImageMagick writes holds the first alone.
  add("SeveralImagesWithoutTimingGetNoCopy", gif89a_file({image_at(0), image_at(8)}),
      "a GIF89a file" + refused + to_show);
  GifImage beyond_map = image_at(0);
  beyond_map.local_map.clear();  // drawn with the global map of 4 entries
  beyond_map.pixels = {0, 1, 2, 3, 4, 5, 6, 7};
  beyond_map.lzw.root_size = 3;
  add("IndexBeyondTheMapGetsNoCopy", gif89a_file({beyond_map}),
      "a GIF89a file" + refused + to_show);
  GifImage code_size_12 = image_at(0);
  code_size_12.raw_data = std::vector<uint8_t>{12, 1, 0, 0};
  add("CodeSize12ShowsNothing", gif89a_file({code_size_12}),
      "a damaged GIF89a file" + refused + ", and " + kShow +
          " shows nothing of it either: image 1 has a code size of 12, outside 2 to 9");
  GifImage noise = image_at(8);
  noise.width = 40;
  noise.height = 20;
  noise.local_map = ramp_map(8);
  noise.lzw.root_size = 8;
  noise.pixels.resize(800);
  for (std::size_t i = 0; i < noise.pixels.size(); ++i) {
    noise.pixels[i] = static_cast<uint8_t>(i * 31 / 7);
  }
  std::vector<uint8_t> cut = encode_gif(gif89a_file({image_at(0, with_delay(10)), noise}));
  cut.resize(cut.size() - 100);  // inside the second image's data
  cases.push_back({"CutFileIsToldOfItsDamage", cut,
                   "a GIF89a animation" + refused + to_show +
                       " (no GIF87a file holds its animation), which shows it as far as its "
                       "damage: the file ends in image 2, before its trailer"});
  add("NothingToDraw", gif89a_file({}), "a GIF89a file with nothing to draw" + refused);

  // Without a global map the walk after the refusal draws the images from the first block on.
  add("DrawnWholeWhenNothingIsLeftOut", gif89a_file({image_at(0)}, false),
      "a GIF89a file" + refused +
          ", and drew it whole all the same. To show it without the "
          "refusal, run it with " +
          kShow + copy);
  // A control's delay of 0 is shown as 10 hundredths, but only the last image has one here.
  add("DrawnWithoutWhatIsLeftOut",
      gif89a_file({image_at(0), image_at(8, with_transparent(0))}, false),
      "a GIF89a file with transparent pixels" + refused +
          ", and drew its images without their transparency" + to_show +
          " (no GIF87a file shows them so)");
  GifFile animation = gif89a_file({image_at(0, with_delay(10, 2)), image_at(8)}, false);
  animation.loop_count = 0;
  add("DrawnAnimationWithoutItsTiming", animation,
      "a GIF89a animation" + refused +
          ", and drew its images without their delays, disposal and loops" + to_show +
          " (no GIF87a file holds its animation)");
  // The GIF87a walk stops at the first image without an end code, having drawn it.
  GifFile stops = gif89a_file({image_at(0), image_at(8), image_at(16)}, false);
  stops.images[0].lzw.end_code = false;
  add("DrawnInPart", stops, "a GIF89a file" + refused + ", and drew 1 of its 3 images" + to_show);
  GifFile cut_still = gif89a_file({image_at(0)}, false);
  cut_still.trailer = false;
  add("DrawnWholeAsFarAsItsDamage", cut_still,
      "a GIF89a file" + refused +
          ", and drew it all the same, as far as its damage: the file ends before its trailer");
  return cases;
}

class Gif89aHints : public ::testing::TestWithParam<HintCase> {};

TEST_P(Gif89aHints, TellWhatShowingDraws) {
  EXPECT_EQ(hint_for(GetParam().bytes), GetParam().hint);
}

INSTANTIATE_TEST_SUITE_P(Files, Gif89aHints, ::testing::ValuesIn(hint_cases()),
                         [](const ::testing::TestParamInfo<HintCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

// The damage told in the hint is what showing the file reports, word for word; a file that
// showing would draw nothing of leaves the shown screen black, and one drawn whole after the
// refusal shows as it does shown. The damaged and hostile tables, with the GIF89a signature.
TEST(Gif89aHint, TellsTheDamageThatShowingMeets) {
  std::vector<HostileFile> files = hostile_files();
  for (const std::vector<HostileFile>& more : {valid_files(), gif89a_files()}) {
    files.insert(files.end(), more.begin(), more.end());
  }
  for (HostileFile& file : files) {
    const bool gif = file.bytes.size() >= 6 && (std::memcmp(file.bytes.data(), "GIF87a", 6) == 0 ||
                                                std::memcmp(file.bytes.data(), "GIF89a", 6) == 0);
    if (!gif || file.fail_at_byte != kNeverFails) continue;
    SCOPED_TRACE(file.name);
    file.bytes[4] = '9';
    const std::vector<std::string> hint = problems_of(file.bytes, false);
    const std::vector<std::string> shown = problems_of(file.bytes, true);
    ASSERT_EQ(hint.size(), 1u);
    std::string told;
    for (const char* lead : {"as far as its damage: ", "shows nothing of it either: "}) {
      const std::size_t at = hint[0].find(lead);
      if (at != std::string::npos) told = hint[0].substr(at + std::strlen(lead));
    }
    std::string reported = shown.empty() ? "" : shown[0];
    const std::size_t rest = reported.find("; the rest of the file is not shown");
    if (rest != std::string::npos) reported.erase(rest);
    EXPECT_EQ(told, reported);
    if (hint[0].find("shows nothing") != std::string::npos) {
      EXPECT_EQ(video_memory_after(file.bytes, 0, true, kAnimationKey_ms), VideoMemory{});
    }
    if (hint[0].find("and drew it") != std::string::npos) {
      for (const uint8_t vmode : {uint8_t{0}, uint8_t{kColorsOption | kHalfHeightOption}}) {
        EXPECT_EQ(video_memory_after(file.bytes, vmode, false, kAnimationKey_ms),
                  video_memory_after(file.bytes, vmode, true, kAnimationKey_ms));
      }
    }
  }
}

// Refused, the walk reads on from byte 14, here the image's blocks, as if no hint had read the
// file: the screen is the one the file shows.
TEST(Gif89aHint, WalkGoesOnFromWhereTheHintFoundIt) {
  GifFile file;
  file.gif89a = true;
  // Past the byte reader's first 4,096 bytes, so that the walk reads the file after the hint.
  GifImage noise = image_at(8);
  noise.width = 200;
  noise.height = 100;
  noise.local_map = ramp_map(8);
  noise.lzw.root_size = 8;
  noise.pixels.resize(200 * 100);
  for (std::size_t i = 0; i < noise.pixels.size(); ++i) {
    noise.pixels[i] = static_cast<uint8_t>(i * 31 / 7);
  }
  file.images = {noise};
  ASSERT_GT(encode_gif(file).size(), 2 * 4096u);
  reset_program();
  const VideoMemory refused = video_memory_after(encode_gif(file), 0, false, kNoScheduledKey);
  ASSERT_EQ(reported_problems().size(), 1u);
  EXPECT_NE(reported_problems()[0].find("write a GIF87a copy"), std::string::npos);
  EXPECT_EQ(refused, video_memory_after(encode_gif(file), 0, true, kNoScheduledKey));
  EXPECT_NE(refused, VideoMemory{});
}

}  // namespace
