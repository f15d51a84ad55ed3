// The colour search by cells of the colour cube against the search that visits every candidate
// one at a time, the cells themselves, and RGBColor against it on many maps: the same entries,
// ties included.
#include "viewer/colormatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <vector>

#include "support/program.h"
#include "viewer/colorcells.h"
#include "viewer/colormap.h"
#include "viewer/dithertable.h"
#include "viewer/viewing.h"

namespace {

TEST(ColourSearch, FindsTheSameEntryAsTheOneByOneSearch) {
  std::vector<ColorMapEntry> colors;
  // A grid through the whole cube, the corners of every cell and their neighbours across the
  // cells' edges, every table colour itself and its neighbours, where ties and exact matches
  // lie, and random colours.
  for (int r = 0; r < 256; r += 5) {
    for (int g = 0; g < 256; g += 5) {
      for (int b = 0; b < 256; b += 5) {
        colors.push_back(
            {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)});
      }
    }
  }
  std::vector<uint8_t> edges;
  for (int v = 0; v < 256; v += 16) edges.insert(edges.end(), {uint8_t(v), uint8_t(v + 15)});
  for (const uint8_t r : edges) {
    for (const uint8_t g : edges) {
      for (const uint8_t b : edges) colors.push_back({r, g, b});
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
  for (const bool mixtures : {false, true}) {
    for (const ColorMapEntry& c : colors) {
      ASSERT_EQ(nearest_entry(c, mixtures), nearest_entry_one_by_one(c, mixtures))
          << int{c.red} << "," << int{c.green} << "," << int{c.blue}
          << (mixtures ? " with mixtures" : "");
    }
  }
}

// The least and the greatest squared distance from a candidate to the colours of a cell.
struct Reach {
  int32_t nearest = 0, farthest = 0;
};

Reach reach(const Rgb& candidate, int cell) {
  const int side = 1 << kColorCellShift, per_axis = 256 / side;
  const int lows[3] = {cell / (per_axis * per_axis) * side, cell / per_axis % per_axis * side,
                       cell % per_axis * side};
  const int values[3] = {candidate.red, candidate.green, candidate.blue};
  Reach r;
  for (int axis = 0; axis < 3; ++axis) {
    const int low = lows[axis], high = low + side - 1, v = values[axis];
    const int below = v < low ? low - v : v > high ? v - high : 0;
    const int far = std::max(v - low, high - v);
    r.nearest += below * below;
    r.farthest += far * far;
  }
  return r;
}

// Each cell lists candidates of the search in its order, and leaves out only candidates that
// are, at every colour of the cell, farther than one it lists: none of those can be the
// nearest or tie with the nearest there.
TEST(ColourSearch, CellsLeaveOutOnlyCandidatesThatCannotBeNearest) {
  std::array<uint8_t, kDitherEntries> all{};
  for (int i = 0; i < kDitherEntries; ++i) all[i] = static_cast<uint8_t>(i);
  const struct {
    const char* name;
    const uint8_t* counts;
    const uint8_t* entries;
    std::size_t entry_count;
    std::vector<uint8_t> order;
  } tables[] = {
      {"mixtures",
       MixtureCellCounts.data(),
       MixtureCellEntries.data(),
       MixtureCellEntries.size(),
       {all.begin(), all.end()}},
      {"solids",
       SolidCellCounts.data(),
       SolidCellEntries.data(),
       SolidCellEntries.size(),
       {SolidIndex.begin(), SolidIndex.end()}},
  };
  for (const auto& table : tables) {
    std::size_t at = 0;
    for (int cell = 0; cell < kColorCells; ++cell) {
      ASSERT_LE(at + table.counts[cell], table.entry_count) << table.name;
      const std::vector<uint8_t> listed(table.entries + at,
                                        table.entries + at + table.counts[cell]);
      at += table.counts[cell];
      ASSERT_FALSE(listed.empty()) << table.name << ", cell " << cell;
      // In the search's order: a subsequence of it.
      auto next = table.order.begin();
      for (const uint8_t entry : listed) {
        next = std::find(next, table.order.end(), entry);
        ASSERT_NE(next, table.order.end()) << table.name << ", cell " << cell;
        ++next;
      }
      int32_t bound = INT32_MAX;
      for (const uint8_t entry : listed)
        bound = std::min(bound, reach(DitherRGB[entry], cell).farthest);
      for (const uint8_t entry : table.order) {
        if (std::find(listed.begin(), listed.end(), entry) != listed.end()) continue;
        EXPECT_GT(reach(DitherRGB[entry], cell).nearest, bound)
            << table.name << ", cell " << cell << ", entry " << int{entry};
      }
    }
    EXPECT_EQ(at, table.entry_count) << table.name;
  }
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
