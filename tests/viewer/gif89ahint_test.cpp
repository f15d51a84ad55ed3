// The hint for a refused GIF89a file: a GIF87a copy only for a still without transparency,
// and the walk after the hint reading on from where it stood.
#include "viewer/gif89ahint.h"

#include <gtest/gtest.h>

#include "host/problems.h"
#include "host/settings.h"
#include "support/gifencoder.h"
#include "support/program.h"
#include "support/recording.h"

namespace {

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

// The one problem line of a refused viewing of the file.
std::string hint_for(const GifFile& file) {
  reset_program();
  settings.gif89a = Gif89aChoice::kRefuse;
  add_file("pic.gif", encode_gif(file));
  run_tavik({"pic.gif"});
  return reported_problems().size() == 1 ? reported_problems()[0] : "";
}

// The files have no global map, so the refused walk reads on into their images and draws them,
// which each hint adds.
TEST(Gif89aHint, CopyIsSuggestedOnlyForAStillWithoutTransparency) {
  const std::string show =
      "; Tavik shows GIF87a files, and drew its images without their transparency, delays and "
      "loops. To show it, run it with TAVIK_GIF89A=show";
  GifControl delay;
  delay.delay_cs = 5;
  GifControl transparent_index;
  transparent_index.transparent = 1;
  GifFile still;
  still.gif89a = true;
  still.images = {image_at(0, delay)};
  GifFile transparent = still;
  transparent.images = {image_at(0, transparent_index)};
  GifFile animation = still;
  animation.images = {image_at(0), image_at(8)};
  animation.loop_count = 0;
  GifFile cut = still;
  cut.trailer = false;
  const std::vector<std::pair<GifFile, std::string>> cases{
      {still, "a GIF89a file" + show +
                  ", or write a GIF87a copy beside it: (set -C; convert 'pic.gif' GIF87:- "
                  ">'pic-gif87.gif')"},
      {transparent,
       "a GIF89a file with transparent pixels" + show + " (no GIF87a file shows them so)"},
      {animation, "a GIF89a animation" + show + " (no GIF87a file holds its animation)"},
      {cut, "a GIF89a file" + show},
  };
  for (const auto& [file, hint] : cases) {
    EXPECT_EQ(hint_for(file), "tavik: pic.gif: " + hint);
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
