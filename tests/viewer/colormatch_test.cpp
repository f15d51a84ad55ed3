// The four- and eight-at-a-time colour searches against the search that visits one candidate at a
// time, and RGBColor against it on many maps: the same entries, ties included.
#include "viewer/colormatch.h"

#include <gtest/gtest.h>

#include <random>

#include "raster/vectorlevel.h"
#include "support/program.h"
#include "viewer/colormap.h"
#include "viewer/dithertable.h"
#include "viewer/viewing.h"

namespace {

TEST(ColourSearch, FindsTheSameEntryAsTheOneByOneSearch) {
  std::vector<ColorMapEntry> colors;
  // A grid through the whole cube, every table colour itself and its neighbours, where ties
  // and exact matches lie, and random colours.
  for (int r = 0; r < 256; r += 5) {
    for (int g = 0; g < 256; g += 5) {
      for (int b = 0; b < 256; b += 5) {
        colors.push_back(
            {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)});
      }
    }
  }
  for (const Rgb& rgb : DitherRGB) {
    for (int d = -2; d <= 2; ++d) {
      auto near = [&](int v) { return static_cast<uint8_t>(std::clamp(v + d, 0, 255)); };
      colors.push_back({near(rgb.red), near(rgb.green), near(rgb.blue)});
      colors.push_back({near(rgb.red), rgb.green, rgb.blue});
    }
  }
  std::mt19937 random(122);
  for (int i = 0; i < 100000; ++i) {
    colors.push_back({static_cast<uint8_t>(random()), static_cast<uint8_t>(random()),
                      static_cast<uint8_t>(random())});
  }
  const VectorLevel chosen = vector_level;
  for (const VectorLevel level : {VectorLevel::kScalar, VectorLevel::kSse2, VectorLevel::kAvx2}) {
    if (!vector_level_available(level)) continue;
    vector_level = level;
    for (const bool mixtures : {false, true}) {
      for (const ColorMapEntry& c : colors) {
        ASSERT_EQ(nearest_entry(c, mixtures), nearest_entry_one_by_one(c, mixtures))
            << int{c.red} << "," << int{c.green} << "," << int{c.blue}
            << (mixtures ? " with mixtures" : "") << ", vector level " << static_cast<int>(level);
      }
    }
  }
  vector_level = chosen;
}

TEST(ColourSearch, KnownTiesGoToTheCandidateVisitedFirst) {
  const struct {
    ColorMapEntry color;
    bool mixtures;
    uint8_t entry;
  } cases[] = {{{0, 0, 85}, false, 0}, {{0, 85, 170}, false, 25}, {{255, 165, 0}, false, 82},
               {{0, 0, 60}, true, 0},  {{0, 60, 120}, true, 22},  {{134, 190, 180}, true, 14}};
  for (const auto& c : cases) {
    EXPECT_EQ(nearest_entry(c.color, c.mixtures), c.entry)
        << int{c.color.red} << "," << int{c.color.green} << "," << int{c.color.blue};
  }
}

TEST(ColourSearch, RGBColorMatchesEveryEntryOfManyMaps) {
  std::mt19937 random(31232);
  for (int round = 0; round < 200; ++round) {
    reset_program();
    VMode = round % 2 ? kColorsOption : 0;
    DefaultNumColors = static_cast<int16_t>(1 << (1 + round % 8));
    // Few distinct values, so that neighbours repeat and ties are common.
    const int levels = 2 + round % 7;
    for (int k = 0; k < DefaultNumColors; ++k) {
      auto level = [&] {
        return static_cast<uint8_t>(255 * static_cast<int>(random() % levels) / (levels - 1));
      };
      DefaultColorMap[k] = random() % 4 == 0 && k > 0 ? DefaultColorMap[k - 1]
                                                      : ColorMapEntry{level(), level(), level()};
    }
    ColorMapSource = kGlobalMap;
    RGBColor();
    for (int k = 0; k < DefaultNumColors; ++k) {
      const DitherPair& pair =
          DitherPairs[nearest_entry_one_by_one(DefaultColorMap[k], VMode == kColorsOption)];
      ASSERT_EQ(ColrMap[k].first, pair.first) << "round " << round << ", entry " << k;
      ASSERT_EQ(ColrMap[k].second, pair.second) << "round " << round << ", entry " << k;
    }
  }
}

}  // namespace
