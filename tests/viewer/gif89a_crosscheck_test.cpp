// The final screen of GIF89a animations written by ImageMagick and Pillow, shown, against the
// frames as giflib reads them (DGifSlurp, DGifSavedExtensionToGCB), composited here and drawn
// as one still picture, under every switch set.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <tuple>

#include "color/colormap.h"
#include "frontends/presentation.h"
#include "host/settings.h"
#include "machine/videomemory.h"
#include "platform/files.h"
#include "support/gifencoder.h"
#include "support/program.h"
#include "support/recording.h"
#include "viewer/walker.h"

namespace {

using Screen = std::array<uint8_t, kVideoMemoryBytes>;

struct Canvas {
  int width = 0, height = 0;
  std::vector<ColorMapEntry> pixels;  // black before the first frame, as the screen is
  int64_t duration_ms = 0;            // one round, as the viewer waits it
};

struct EntryOrder {
  bool operator()(const ColorMapEntry& a, const ColorMapEntry& b) const {
    return std::tie(a.red, a.green, a.blue) < std::tie(b.red, b.green, b.blue);
  }
};

// Every frame drawn over the last, transparent pixels left out, each disposed of before the
// next: to black (2) or back to the canvas before it (3).
Canvas composite(const std::string& path) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  Canvas canvas;
  if (gif == nullptr || DGifSlurp(gif) == GIF_ERROR) {
    ADD_FAILURE() << path << ": giflib cannot read it";
    return canvas;
  }
  canvas.width = gif->SWidth;
  canvas.height = gif->SHeight;
  canvas.pixels.assign(std::size_t(canvas.width) * canvas.height, ColorMapEntry{0, 0, 0});
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    const GifImageDesc& box = image.ImageDesc;
    GraphicsControlBlock control{DISPOSAL_UNSPECIFIED, false, 0, NO_TRANSPARENT_COLOR};
    if (DGifSavedExtensionToGCB(gif, i, &control) == GIF_OK) {
      canvas.duration_ms += (control.DelayTime < 2 ? 10 : control.DelayTime) * 10;
    }
    const ColorMapObject* map = box.ColorMap ? box.ColorMap : gif->SColorMap;
    const std::vector<ColorMapEntry> before = canvas.pixels;
    for (int y = 0; y < box.Height; ++y) {
      for (int x = 0; x < box.Width; ++x) {
        const int index = image.RasterBits[y * box.Width + x];
        const int cx = box.Left + x, cy = box.Top + y;
        if (index == control.TransparentColor || cx >= canvas.width || cy >= canvas.height)
          continue;
        const GifColorType c = map->Colors[index];
        canvas.pixels[std::size_t(cy) * canvas.width + cx] = ColorMapEntry{c.Red, c.Green, c.Blue};
      }
    }
    if (i + 1 == gif->ImageCount) break;  // the last frame stays when no round follows
    for (int y = box.Top; y < std::min(box.Top + box.Height, canvas.height); ++y) {
      for (int x = box.Left; x < std::min(box.Left + box.Width, canvas.width); ++x) {
        const std::size_t at = std::size_t(y) * canvas.width + x;
        if (control.DisposalMode == DISPOSE_BACKGROUND) canvas.pixels[at] = ColorMapEntry{0, 0, 0};
        if (control.DisposalMode == DISPOSE_PREVIOUS) canvas.pixels[at] = before[at];
      }
    }
  }
  DGifCloseFile(gif, &error);
  return canvas;
}

// The composited canvas as one GIF87a image in a map of its own colours.
std::vector<uint8_t> as_still(const Canvas& canvas) {
  std::map<ColorMapEntry, uint8_t, EntryOrder> indexes;
  GifFile file;
  for (const ColorMapEntry& c : canvas.pixels) {
    if (indexes.emplace(c, static_cast<uint8_t>(indexes.size())).second)
      file.global_map.push_back(c);
  }
  EXPECT_LE(file.global_map.size(), 256u);
  int bits = 1;
  while ((std::size_t{1} << bits) < file.global_map.size()) ++bits;
  file.global_map.resize(std::size_t{1} << bits, ColorMapEntry{0, 0, 0});
  GifImage image;
  image.width = static_cast<uint16_t>(canvas.width);
  image.height = static_cast<uint16_t>(canvas.height);
  for (const ColorMapEntry& c : canvas.pixels) image.pixels.push_back(indexes[c]);
  image.lzw.root_size = std::max(bits, 2);
  file.images.push_back(image);
  return encode_gif(file);
}

// The screen when the viewing ends; a key at key_ms ends an endless animation.
Screen screen_after(const std::vector<uint8_t>& bytes, uint8_t vmode, bool show, int64_t key_ms) {
  return video_memory_after(bytes, vmode, show, key_ms);
}

std::vector<uint8_t> file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(Gif89aCrossCheck, FinalScreenMatchesTheFramesCompositedFromGiflib) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(TAVIK_GIF89A_CORPUS_DIR)) {
    files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  ASSERT_GE(files.size(), 16u);
  for (const std::filesystem::path& path : files) {
    SCOPED_TRACE(path.filename().string());
    const Canvas canvas = composite(path.string());
    ASSERT_GT(canvas.duration_ms, 0);
    const std::vector<uint8_t> animation = file_bytes(path);
    const std::vector<uint8_t> still = as_still(canvas);
    for (uint8_t vmode = 0; vmode < 8; ++vmode) {
      SCOPED_TRACE("switches " + std::to_string(vmode));
      // The key comes as the last frame's delay ends: the screen of one whole round.
      const Screen shown = screen_after(animation, vmode, true, canvas.duration_ms);
      EXPECT_EQ(recorded_clock_ms, canvas.duration_ms);
      const Screen expected = screen_after(still, vmode, false, kNoScheduledKey);
      int differing = 0;
      for (int row = 0; row < 200; ++row) {
        for (int column = 0; column < 640; ++column) {
          differing +=
              screen_color_at(shown, column, row) != screen_color_at(expected, column, row);
        }
      }
      EXPECT_EQ(differing, 0);
    }
  }
}

}  // namespace
