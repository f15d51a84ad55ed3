#include "frontends/presentation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

// The emulated pixels (count across area_px) that device pixel i covers, first and last.
std::pair<int, int> covered(int i, int count, int area_px) {
  const int64_t first = int64_t{i} * count / area_px;
  const int64_t last = (int64_t{i + 1} * count + area_px - 1) / area_px - 1;
  return {static_cast<int>(first), static_cast<int>(last)};
}

uint32_t xrgb(uint8_t color) {
  const DisplayRgb rgb = display_rgb(color);
  return uint32_t{rgb.red} << 16 | uint32_t{rgb.green} << 8 | rgb.blue;
}

ScreenColors random_screen() {
  ScreenColors colors;
  std::mt19937 random(7);
  for (uint8_t& color : colors) color = static_cast<uint8_t>(random() % 16);
  return colors;
}

// Every device pixel wholly inside one emulated pixel shows its colour exactly; one where
// emulated pixels meet shows, in each channel, a value between theirs. At whole multiples
// (640 by 200, 1280 by 1000) there is nothing to blend: plain blocks.
TEST(SharpScaling, KeepsEveryEmulatedPixelExactAndBlendsOnlyAtSeams) {
  const ScreenColors colors = random_screen();
  const std::vector<std::pair<int, int>> sizes = {{640, 480},   {960, 720},  {1280, 960},
                                                  {1440, 1080}, {701, 526},  {300, 225},
                                                  {640, 200},   {1280, 1000}};
  for (const auto& [width, height] : sizes) {
    const SharpScale scale = plan_sharp_scale(width, height);
    std::vector<uint32_t> pixels(static_cast<std::size_t>(width + 3) * height, 0xDEADBEEF);
    screen_xrgb_sharp(colors, scale, pixels.data(), static_cast<std::size_t>(width + 3));
    int exact = 0;
    for (int y = 0; y < height; ++y) {
      const auto [top, bottom] = covered(y, kScreenRows, height);
      for (int x = 0; x < width; ++x) {
        const auto [left, right] = covered(x, kScreenColumns, width);
        const uint32_t shown = pixels[static_cast<std::size_t>(y) * (width + 3) + x];
        uint32_t low = 0xFFFFFF, high = 0;
        for (int row = top; row <= bottom; ++row) {
          for (int column = left; column <= right; ++column) {
            const uint32_t under =
                xrgb(colors[static_cast<std::size_t>(row) * kScreenColumns + column]);
            for (int shift = 0; shift <= 16; shift += 8) {
              const uint32_t mask = 0xFFu << shift;
              low = (low & ~mask) | std::min(low & mask, under & mask);
              high = (high & ~mask) | std::max(high & mask, under & mask);
            }
          }
        }
        if (top == bottom && left == right) {
          ASSERT_EQ(shown, low) << width << "x" << height << " at " << x << "," << y;
          ++exact;
          continue;
        }
        for (int shift = 0; shift <= 16; shift += 8) {
          const uint32_t mask = 0xFFu << shift;
          ASSERT_GE(shown & mask, low & mask) << width << "x" << height << " at " << x << "," << y;
          ASSERT_LE(shown & mask, high & mask) << width << "x" << height << " at " << x << "," << y;
        }
      }
      EXPECT_EQ(pixels[static_cast<std::size_t>(y) * (width + 3) + width], 0xDEADBEEF)
          << "nothing written past the width";
    }
    if (width >= kScreenColumns) {
      EXPECT_GT(exact, 0) << width << "x" << height;
    }
  }
}

// The whole screen read a word at a time gives every pixel's colour as reading it alone does.
TEST(ScreenColors, AreThoseOfEachPixelReadAlone) {
  VideoMemory memory;
  std::mt19937 random(11);
  for (uint8_t& byte : memory) byte = static_cast<uint8_t>(random());
  const ScreenColors colors = screen_colors_of(memory);
  for (int row = 0; row < kScreenRows; ++row) {
    for (int column = 0; column < kScreenColumns; ++column) {
      ASSERT_EQ(colors[static_cast<std::size_t>(row) * kScreenColumns + column],
                screen_color_at(memory, column, row))
          << column << "," << row;
    }
  }
}

// Each device pixel is its plan's blend, in each channel rounded, of the columns' blends in its
// two rows (the rows' pairs come from a table where a column takes one screen pixel).
TEST(SharpScaling, GivesEachPixelItsPlannedBlend) {
  const ScreenColors colors = random_screen();
  const auto mix = [](uint32_t a, uint32_t b, uint32_t weight) {
    uint32_t mixed = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
      const uint32_t x = (a >> shift) & 0xFF, y = (b >> shift) & 0xFF;
      mixed |= ((x * (256 - weight) + y * weight + 128) >> 8) << shift;
    }
    return mixed;
  };
  for (const auto& [width, height] : {std::pair{1280, 960}, {1440, 1080}, {701, 526}}) {
    const SharpScale scale = plan_sharp_scale(width, height);
    std::vector<uint32_t> pixels(static_cast<std::size_t>(width) * height);
    screen_xrgb_sharp(colors, scale, pixels.data(), static_cast<std::size_t>(width));
    const auto at = [&colors](int row, int column) {
      return xrgb(colors[static_cast<std::size_t>(row) * kScreenColumns + column]);
    };
    for (int y = 0; y < height; ++y) {
      const SharpStep down = scale.rows[static_cast<std::size_t>(y)];
      for (int x = 0; x < width; ++x) {
        const SharpStep across = scale.columns[static_cast<std::size_t>(x)];
        const auto row_mix = [&](int row) {
          return across.next_weight == 0
                     ? at(row, across.first)
                     : mix(at(row, across.first), at(row, across.first + 1), across.next_weight);
        };
        const uint32_t expected =
            down.next_weight == 0
                ? row_mix(down.first)
                : mix(row_mix(down.first), row_mix(down.first + 1), down.next_weight);
        ASSERT_EQ(pixels[static_cast<std::size_t>(y) * width + x], expected)
            << width << "x" << height << " at " << x << "," << y;
      }
    }
  }
}

}  // namespace
