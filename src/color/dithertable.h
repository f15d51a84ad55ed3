// The dither colour table: the 122 two-pixel mixtures in the order the matcher visits them,
// the colour each stands for, and where the 16 solid colours sit among them.
#pragma once

#include <array>
#include <cstdint>

#include "machine/palette.h"

// Holds the constant tables that turn a colour match into display colours, and proves them
// consistent while compiling. The matcher measures a map colour against DitherRGB and keeps the
// number of the nearest entry; RGBColor then uses that number in DitherPairs and copies the pair
// into ColrMap. So the two tables run in parallel, and moving an entry in one means moving it in
// the other and in SolidIndex. Entry numbers must also stay below 128, because the matcher packs
// them into the low 7 bits of its search keys.
inline constexpr int kDitherEntries = 122;
inline constexpr int kSolidColors = 16;

// A pair of two equal numbers is a solid colour; without "-c" the matcher chooses among those
// alone.
struct DitherPair {
  uint8_t first, second;  // display colours; the first has the higher number in a mixture
};

// The tables keep the layout of the table they transcribe, ten entries to a row.
// clang-format off
inline constexpr std::array<DitherPair, kDitherEntries> DitherPairs{{
    {0, 0}, {8, 0}, {8, 8}, {7, 0}, {8, 7}, {7, 7}, {15, 0}, {15, 8}, {15, 7}, {15, 15},  // 0-9
    {10, 1}, {11, 10}, {3, 2}, {11, 2}, {11, 6}, {15, 3}, {11, 4}, {7, 3}, {15, 11}, {8, 3},  // 10-19
    {11, 7}, {11, 8}, {3, 0}, {11, 0}, {11, 3}, {3, 3}, {11, 11}, {11, 1}, {3, 1}, {11, 9},  // 20-29
    {9, 2}, {11, 5}, {9, 3}, {15, 1}, {7, 1}, {15, 9}, {8, 1}, {9, 7}, {9, 8}, {1, 0},  // 30-39
    {9, 0}, {9, 1}, {1, 1}, {9, 9}, {9, 5}, {9, 6}, {13, 3}, {9, 4}, {13, 9}, {5, 1},  // 40-49
    {13, 1}, {15, 5}, {13, 2}, {7, 5}, {6, 1}, {15, 13}, {8, 5}, {13, 7}, {13, 8}, {5, 0},  // 50-59
    {13, 0}, {13, 5}, {5, 5}, {13, 13}, {13, 4}, {13, 6}, {5, 4}, {13, 12}, {12, 1}, {6, 5},  // 60-69
    {12, 5}, {15, 4}, {12, 3}, {7, 4}, {15, 12}, {8, 4}, {12, 7}, {12, 8}, {4, 0}, {12, 0},  // 70-79
    {12, 4}, {4, 4}, {12, 12}, {12, 6}, {15, 6}, {7, 6}, {8, 6}, {6, 4}, {6, 0}, {6, 6},  // 80-89
    {14, 5}, {12, 2}, {14, 12}, {14, 4}, {14, 6}, {14, 1}, {15, 14}, {14, 7}, {14, 8}, {4, 2},  // 90-99
    {14, 0}, {14, 14}, {6, 2}, {14, 2}, {14, 10}, {10, 4}, {10, 6}, {14, 3}, {6, 3}, {15, 2},  // 100-109
    {10, 5}, {7, 2}, {15, 10}, {8, 2}, {10, 7}, {10, 8}, {2, 0}, {10, 0}, {10, 2}, {2, 2},  // 110-119
    {10, 10}, {10, 3},  // 120-121
}};

// Order matters as well as content, since of two equally near entries the lower number wins. For
// example, map colour (60, 60, 60) with mixtures is at distance 0 from entry 1 and is drawn as {8,
// 0}; among the solids entry 2 is nearest, at 3 x 25 x 25 = 1875, which gives {8, 8}.
inline constexpr std::array<Rgb, kDitherEntries> DitherRGB{{
    {0, 0, 0}, {60, 60, 60}, {85, 85, 85}, {120, 120, 120}, {134, 134, 134},  // 0-4
    {170, 170, 170}, {180, 180, 180}, {190, 190, 190}, {216, 216, 216}, {255, 255, 255},  // 5-9
    {60, 180, 134}, {85, 255, 190}, {0, 170, 120}, {60, 216, 180}, {134, 190, 180},  // 10-14
    {180, 216, 216}, {134, 180, 180}, {120, 170, 170}, {190, 255, 255}, {60, 134, 134},  // 15-19
    {134, 216, 216}, {85, 190, 190}, {0, 120, 120}, {60, 180, 180}, {60, 216, 216},  // 20-24
    {0, 170, 170}, {85, 255, 255}, {60, 180, 216}, {0, 120, 170}, {85, 190, 255},  // 25-29
    {60, 134, 180}, {134, 180, 216}, {60, 134, 216}, {180, 180, 216}, {120, 120, 170},  // 30-34
    {190, 190, 255}, {60, 60, 134}, {134, 134, 216}, {85, 85, 190}, {0, 0, 120},  // 35-39
    {60, 60, 180}, {60, 60, 216}, {0, 0, 170}, {85, 85, 255}, {134, 60, 216},  // 40-44
    {134, 85, 180}, {180, 134, 216}, {134, 60, 180}, {190, 85, 255}, {120, 0, 170},  // 45-49
    {180, 60, 216}, {216, 180, 216}, {180, 134, 180}, {170, 120, 170}, {120, 60, 120},  // 50-54
    {255, 190, 255}, {134, 60, 134}, {216, 134, 216}, {190, 85, 190}, {120, 0, 120},  // 55-59
    {180, 60, 180}, {216, 60, 216}, {170, 0, 170}, {255, 85, 255}, {216, 60, 180},  // 60-64
    {216, 85, 180}, {170, 0, 120}, {255, 85, 190}, {180, 60, 134}, {170, 60, 120},  // 65-69
    {216, 60, 134}, {216, 180, 180}, {180, 134, 134}, {170, 120, 120}, {255, 190, 190},  // 70-74
    {134, 60, 60}, {216, 134, 134}, {190, 85, 85}, {120, 0, 0}, {180, 60, 60},  // 75-79
    {216, 60, 60}, {170, 0, 0}, {255, 85, 85}, {216, 85, 60}, {216, 190, 180},  // 80-84
    {170, 134, 120}, {134, 85, 60}, {170, 60, 0}, {120, 60, 0}, {170, 85, 0},  // 85-89
    {216, 180, 134}, {180, 134, 60}, {255, 190, 85}, {216, 180, 60}, {216, 190, 60},  // 90-94
    {180, 180, 134}, {255, 255, 190}, {216, 216, 134}, {190, 190, 85}, {120, 120, 0},  // 95-99
    {180, 180, 60}, {255, 255, 85}, {120, 134, 0}, {180, 216, 60}, {190, 255, 85},  // 100-104
    {134, 180, 60}, {134, 190, 60}, {180, 216, 134}, {120, 134, 120}, {180, 216, 180},  // 105-109
    {134, 180, 134}, {120, 170, 120}, {190, 255, 190}, {60, 134, 60}, {134, 216, 134},  // 110-114
    {85, 190, 85}, {0, 120, 0}, {60, 180, 60}, {60, 216, 60}, {0, 170, 0},  // 115-119
    {85, 255, 85}, {60, 216, 134},  // 120-121
}};
// The 16 entries whose two colours are equal, in the order the matcher visits them without "-c".
inline constexpr std::array<uint8_t, kSolidColors> SolidIndex{
    0, 2, 5, 9, 25, 26, 42, 43, 62, 63, 81, 82, 89, 101, 119, 120};
// clang-format on

namespace dither_checks {

// Counts up from 0 to the largest root whose square does not exceed n, so the result is rounded
// down. The slow count costs nothing at run time, as only the static_asserts below use it.
constexpr int isqrt(int n) {
  int root = 0;
  while ((root + 1) * (root + 1) <= n) ++root;
  return root;
}

// Each component of a mixture is the root of the mean of its two colours' squares.
constexpr int mixture(uint8_t x, uint8_t y) {
  // For 85 and 0 this is 7225 / 2 = 3612, whose root rounds down to 60, as in entry 1. Two equal
  // components give back exactly their own value, so solid entries keep the display colour
  // unchanged.
  return isqrt((x * x + y * y) / 2);
}

// Ties DitherRGB to DitherPairs and the palette: a change to a display colour needs the mixtures
// worked out again, or the build stops.
constexpr bool mixtures_match_pairs() {
  for (int i = 0; i < kDitherEntries; ++i) {
    const Rgb& a = kDisplayColors[DitherPairs[i].first];
    const Rgb& b = kDisplayColors[DitherPairs[i].second];
    const Rgb& m = DitherRGB[i];
    if (m.red != mixture(a.red, b.red) || m.green != mixture(a.green, b.green) ||
        m.blue != mixture(a.blue, b.blue)) {
      return false;
    }
  }
  return true;
}

// Looks for the pair in either order, so a caller need not know which colour the table puts first.
constexpr bool holds_pair(int x, int y) {
  for (const DitherPair& pair : DitherPairs) {
    if ((pair.first == x && pair.second == y) || (pair.first == y && pair.second == x)) return true;
  }
  return false;
}

// Of the 136 unordered pairs, exactly these 14 are left out (each repeats another's mixture).
constexpr bool holds_all_but_the_fourteen() {
  // Each pair has its higher number first, because the loop below compares it in order with x >=
  // y. As an example of a repeat, {4, 1} would give (120, 0, 120), which {5, 0} already stands
  // for.
  constexpr std::array<DitherPair, 14> left_out{{{2, 1},
                                                 {4, 1},
                                                 {4, 3},
                                                 {5, 2},
                                                 {5, 3},
                                                 {10, 9},
                                                 {12, 9},
                                                 {12, 10},
                                                 {12, 11},
                                                 {13, 10},
                                                 {13, 11},
                                                 {14, 9},
                                                 {14, 11},
                                                 {14, 13}}};
  for (int x = 0; x < 16; ++x) {
    // Stopping at x visits each unordered pair once, equal ones included: 1 + 2 + ... + 16 = 136.
    for (int y = 0; y <= x; ++y) {
      bool is_left_out = false;
      for (const DitherPair& pair : left_out) is_left_out |= pair.first == x && pair.second == y;
      // Fails both for a left-out pair that is present and for another pair that is absent. As 136
      // - 14 = 122 fills the table exactly, passing also means that no pair occurs twice.
      if (holds_pair(x, y) == is_left_out) return false;
    }
  }
  return true;
}

constexpr bool solid_index_names_the_solid_entries() {
  // Starts below entry 0, so that 0 itself passes the ascending test.
  int previous = -1;
  for (uint8_t entry : SolidIndex) {
    // Ascending order makes the first solid visited also the lowest numbered, so the one-by-one
    // search and the packed keys settle ties alike. It also rules out duplicates, so the 16
    // entries are all the solid ones.
    if (entry <= previous || DitherPairs[entry].first != DitherPairs[entry].second) return false;
    previous = entry;
  }
  return true;
}

static_assert(mixtures_match_pairs());
static_assert(holds_all_but_the_fourteen());
static_assert(solid_index_names_the_solid_entries());

}  // namespace dither_checks
