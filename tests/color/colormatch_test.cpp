// The colour search by cells of the colour cube against the search that visits every candidate
// one at a time, the cells themselves, and RGBColor against it on many maps: the same entries,
// ties included.
#include "color/colormatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <random>
#include <vector>

#include "color/colorcells.h"
#include "color/colormap.h"
#include "color/dithertable.h"
#include "gif/viewing.h"
#include "host/vectorlevel.h"
#include "support/program.h"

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

// A candidate can be the nearest in a cell only if its least distance to the cell is at most
// every candidate's greatest distance: all others are farther than that one everywhere in it.
std::vector<uint8_t> possibly_nearest(const std::vector<uint8_t>& order, int cell) {
  int32_t bound = INT32_MAX;
  for (const uint8_t entry : order) bound = std::min(bound, reach(DitherRGB[entry], cell).farthest);
  std::vector<uint8_t> kept;
  for (const uint8_t entry : order) {
    if (reach(DitherRGB[entry], cell).nearest <= bound) kept.push_back(entry);
  }
  return kept;
}

// Each cell lists, in the search's order, a candidate that is the first nearest to each colour
// of the cell: every colour of the cube is searched among the candidates that can be nearest.
TEST(ColourSearch, CellsListTheNearestOfEveryColourInThem) {
  std::vector<uint8_t> all(kDitherEntries);
  for (int i = 0; i < kDitherEntries; ++i) all[i] = static_cast<uint8_t>(i);
  const struct {
    const char* name;
    const uint16_t* cells;
    const uint8_t* lists;
    std::size_t list_bytes;
    std::vector<uint8_t> order;
  } tables[] = {
      {"mixtures", MixtureCells.data(), MixtureCellLists.data(), MixtureCellLists.size(), all},
      {"solids",
       SolidCells.data(),
       SolidCellLists.data(),
       SolidCellLists.size(),
       {SolidIndex.begin(), SolidIndex.end()}},
  };
  const int side = 1 << kColorCellShift, per_axis = 256 / side;
  for (const auto& table : tables) {
    std::size_t listed_bytes = 0;
    for (int cell = 0; cell < kColorCells; ++cell) {
      std::vector<uint8_t> listed;
      const uint16_t word = table.cells[cell];
      if (word < kCellListBase) {
        listed.push_back(static_cast<uint8_t>(word));
      } else {
        const std::size_t at = word - kCellListBase;
        ASSERT_LT(at, table.list_bytes) << table.name << ", cell " << cell;
        const uint8_t count = table.lists[at];
        ASSERT_GE(count, 2) << table.name << ", cell " << cell;
        ASSERT_LE(at + 1 + count, table.list_bytes) << table.name << ", cell " << cell;
        listed.assign(table.lists + at + 1, table.lists + at + 1 + count);
        listed_bytes += 1 + count;
      }
      // In the search's order: a subsequence of it.
      auto next = table.order.begin();
      for (const uint8_t entry : listed) {
        next = std::find(next, table.order.end(), entry);
        ASSERT_NE(next, table.order.end()) << table.name << ", cell " << cell;
        ++next;
      }
      const std::vector<uint8_t> kept = possibly_nearest(table.order, cell);
      const int red = cell / (per_axis * per_axis) * side,
                green = cell / per_axis % per_axis * side, blue = cell % per_axis * side;
      for (int r = red; r < red + side; ++r) {
        for (int g = green; g < green + side; ++g) {
          for (int b = blue; b < blue + side; ++b) {
            int32_t best_distance = INT32_MAX;
            uint8_t best = 0;
            for (const uint8_t entry : kept) {
              const Rgb& c = DitherRGB[entry];
              const int32_t distance = (r - c.red) * (r - c.red) + (g - c.green) * (g - c.green) +
                                       (b - c.blue) * (b - c.blue);
              if (distance < best_distance) {
                best_distance = distance;
                best = entry;
              }
            }
            ASSERT_NE(std::find(listed.begin(), listed.end(), best), listed.end())
                << table.name << ", colour " << r << "," << g << "," << b;
          }
        }
      }
    }
    EXPECT_EQ(listed_bytes, table.list_bytes) << table.name;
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

// At every vector level the machine has: the wider ones take sixteen colours at a time.
TEST(ColourSearch, RGBColorMatchesEveryEntryOfManyMaps) {
  const VectorLevel chosen = vector_level;
  std::mt19937 random(31232);
  for (int round = 0; round < 200 * static_cast<int>(std::size(kVectorLevels)); ++round) {
    reset_program();
    vector_level = kVectorLevels[static_cast<std::size_t>(round) % std::size(kVectorLevels)];
    if (!vector_level_available(vector_level)) continue;
    VMode = round % 2 ? kColorsOption : 0;
    DefaultNumColors = static_cast<int16_t>(1 << (1 + round % 8));
    // Few distinct values, so that neighbours repeat and ties are common; every tenth map any
    // values, so that cells of one candidate and cells that list more alternate unpredictably.
    const int levels = round % 10 == 9 ? 256 : 2 + round % 7;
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
  vector_level = chosen;
}

}  // namespace
