/*
 * Checks the dither table and the matching of a GIF colour map to display colours. The table tests
 * read the constant tables directly; the others fill the global map, count, source and mode
 * variables, call RGBColor and read its result from ColrMap. As all of that is shared program
 * state, both fixtures reset the program before each test. The last test also matches maps in
 * sequence, to show that what RGBColor remembers from one call does not alter the next result.
 */
#include "color/colormap.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <vector>

#include "color/dithertable.h"
#include "gif/viewing.h"
#include "machine/palette.h"
#include "support/program.h"

namespace {

bool same(const Rgb& a, const Rgb& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

TEST(DitherTable, SolidEntriesCarryTheirColoursOwnValue) {
  for (uint8_t entry : SolidIndex) {
    const DitherPair& pair = DitherPairs[entry];
    EXPECT_EQ(pair.first, pair.second) << int{entry};
    EXPECT_TRUE(same(DitherRGB[entry], kDisplayColors[pair.first])) << int{entry};
  }
  // The order matters as well as the set, since a tie goes to the candidate visited first: 3
  // stands before 1 and 12 before 6, which the tie cases further down rely on.
  const uint8_t colors_in_order[] = {0, 8, 7, 15, 3, 11, 1, 9, 5, 13, 4, 12, 6, 14, 2, 10};
  for (int j = 0; j < kSolidColors; ++j)
    EXPECT_EQ(DitherPairs[SolidIndex[j]].first, colors_in_order[j]);
}

TEST(DitherTable, PairsAndMixturesAreEachUnique) {
  std::set<std::pair<int, int>> pairs;
  std::set<std::tuple<int, int, int>> mixtures;
  for (int i = 0; i < kDitherEntries; ++i) {
    const DitherPair& p = DitherPairs[i];
    // With the higher number first, a pair and its mirror image cannot both be listed, so the set
    // below catches each repeated mixture of two colours.
    EXPECT_GE(p.first, p.second) << "the first colour has the higher number, entry " << i;
    EXPECT_TRUE(pairs.insert({p.first, p.second}).second) << "pair twice, entry " << i;
    EXPECT_TRUE(mixtures.insert({DitherRGB[i].red, DitherRGB[i].green, DitherRGB[i].blue}).second)
        << "mixture twice, entry " << i;
  }
}

// With the usual 16-colour palette, a mixture's component is the root mean square of its two
// colours' components, rounded down, not their average: 85 with 0 gives 60, 170 with 85 gives 134,
// and 255 with 170 gives 216.
TEST(DitherTable, NamedEntries) {
  const struct {
    int entry, first, second;
    Rgb rgb;
  } cases[] = {{0, 0, 0, {0, 0, 0}},         {1, 8, 0, {60, 60, 60}},
               {4, 8, 7, {134, 134, 134}},   {9, 15, 15, {255, 255, 255}},
               {14, 11, 6, {134, 190, 180}}, {58, 13, 8, {190, 85, 190}},
               {89, 6, 6, {170, 85, 0}},     {121, 10, 3, {60, 216, 134}}};
  for (const auto& c : cases) {
    EXPECT_EQ(DitherPairs[c.entry].first, c.first) << c.entry;
    EXPECT_EQ(DitherPairs[c.entry].second, c.second) << c.entry;
    EXPECT_TRUE(same(DitherRGB[c.entry], c.rgb)) << c.entry;
  }
}

// One colour and the pair expected for it in each mode; a mode left empty is not checked for that
// colour.
struct MatchCase {
  Rgb color;
  std::optional<ColrMapEntry> solid;    // without "-c"
  std::optional<ColrMapEntry> mixture;  // with "-c"
};

// GoogleTest finds this by its name and argument type and uses it to show a failing parameter. The
// casts to int matter, as a uint8_t would be streamed as a character.
void PrintTo(const MatchCase& c, std::ostream* os) {
  *os << int{c.color.red} << "," << int{c.color.green} << "," << int{c.color.blue};
}

class PaletteMatcher : public ::testing::TestWithParam<MatchCase> {
 protected:
  void SetUp() override { reset_program(); }

  // Runs a single colour through the whole of RGBColor as a global map of one entry, so the result
  // is entry 0 of ColrMap. The mode has to be set before the call, because it decides which
  // candidates are searched.
  ColrMapEntry match(const Rgb& color, uint8_t vmode) {
    VMode = vmode;
    DefaultColorMap[0] = ColorMapEntry{color.red, color.green, color.blue};
    DefaultNumColors = 1;
    ColorMapSource = kGlobalMap;
    RGBColor();
    return ColrMap[0];
  }
};

TEST_P(PaletteMatcher, NearestColourWithTiesToTheFirstVisited) {
  const MatchCase& c = GetParam();
  if (c.solid) {
    const ColrMapEntry got = match(c.color, 0);
    EXPECT_EQ(got.first, c.solid->first);
    EXPECT_EQ(got.second, c.solid->second);
  }
  if (c.mixture) {
    const ColrMapEntry got = match(c.color, kColorsOption);
    EXPECT_EQ(got.first, c.mixture->first);
    EXPECT_EQ(got.second, c.mixture->second);
  }
}

// The ties are exact in squared distance. 0,0,85 is 85 away from both black and blue; 255,165,0
// has 80² + 85² = 13625 to light red as to brown; 0,0,60 is 60 away from black and from the black
// and blue mixture 0,0,120. The colour 134,190,180 is itself a mixture, so it matches exactly with
// mixtures and falls to light grey without them.
INSTANTIATE_TEST_SUITE_P(
    Colours, PaletteMatcher,
    ::testing::Values(
        MatchCase{{0, 0, 0}, ColrMapEntry{0, 0}, ColrMapEntry{0, 0}},
        MatchCase{{255, 255, 255}, ColrMapEntry{15, 15}, ColrMapEntry{15, 15}},
        MatchCase{{0, 0, 85}, ColrMapEntry{0, 0}, std::nullopt},       // tie black, blue
        MatchCase{{0, 85, 170}, ColrMapEntry{3, 3}, std::nullopt},     // tie cyan, blue
        MatchCase{{255, 165, 0}, ColrMapEntry{12, 12}, std::nullopt},  // tie light red, brown
        MatchCase{{0, 0, 60}, std::nullopt, ColrMapEntry{0, 0}},       // tie entries 0, 39
        MatchCase{{0, 60, 120}, std::nullopt, ColrMapEntry{3, 0}},     // tie entries 22, 39
        MatchCase{{128, 128, 128}, ColrMapEntry{7, 7}, ColrMapEntry{8, 7}},
        MatchCase{{200, 100, 50}, ColrMapEntry{6, 6}, ColrMapEntry{12, 6}},
        MatchCase{{134, 190, 180}, ColrMapEntry{7, 7}, ColrMapEntry{11, 6}},
        MatchCase{{170, 85, 0}, ColrMapEntry{6, 6}, ColrMapEntry{6, 6}}));

class MatcherState : public ::testing::Test {
 protected:
  void SetUp() override { reset_program(); }
};

TEST_F(MatcherState, NoSourceOrNoColoursLeavesColrMapAlone) {
  // 9 is neither black's 0 nor white's 15, so a match of the white entry set up below would show.
  ColrMap[0] = ColrMapEntry{9, 9};
  DefaultColorMap[0] = ColorMapEntry{255, 255, 255};
  DefaultNumColors = 1;
  ColorMapSource = kNoMap;
  RGBColor();
  EXPECT_EQ(ColrMap[0].first, 9);
  ColorMapSource = 3;
  RGBColor();
  EXPECT_EQ(ColrMap[0].first, 9);
  ColorMapSource = kGlobalMap;
  DefaultNumColors = 0;
  RGBColor();
  EXPECT_EQ(ColrMap[0].first, 9);
}

TEST_F(MatcherState, ShortLocalMapKeepsTheGlobalMatchesAboveItsCount) {
  for (int k = 0; k < 256; ++k) DefaultColorMap[k] = ColorMapEntry{255, 255, 255};
  DefaultNumColors = 256;
  ColorMapSource = kGlobalMap;
  RGBColor();
  LocalNumColors = 16;  // all black
  ColorMapSource = kLocalMap;
  RGBColor();
  // Entries 15 and 16 lie on either side of the local count: the last one matched anew and the
  // first one kept from the global map.
  EXPECT_EQ(ColrMap[15].first, 0);
  EXPECT_EQ(ColrMap[16].first, 15);
  EXPECT_EQ(ColrMap[255].first, 15);
}

TEST_F(MatcherState, TwoEntryMapLeavesTheRestAtStartValues) {
  DefaultColorMap[0] = ColorMapEntry{0, 0, 0};
  DefaultColorMap[1] = ColorMapEntry{255, 255, 255};
  // White beyond the count, so that a loop running one entry too far would leave 15 in place of
  // the start value 0.
  DefaultColorMap[2] = ColorMapEntry{255, 255, 255};
  DefaultNumColors = 2;
  ColorMapSource = kGlobalMap;
  RGBColor();
  EXPECT_EQ(ColrMap[1].first, 15);
  EXPECT_EQ(ColrMap[1].second, 15);
  EXPECT_EQ(ColrMap[2].first, 0) << "entry 2 is beyond the count";
}

TEST_F(MatcherState, CountsFromReservedFlagBitsStayWithinTheTables) {
  for (int k = 0; k < 256; ++k) LocalColorMap[k] = ColorMapEntry{255, 255, 255};
  ColorMapSource = kLocalMap;
  // 16384 is 1 shifted left by 14, and -32768 is what 1 shifted left by 15 becomes in 16 bits.
  LocalNumColors = 16384;
  RGBColor();
  EXPECT_EQ(ColrMap[255].first, 15) << "a count above 256 matches the 256 entries there are";
  // Cleared because the map is still white: a match made despite the negative count would turn
  // entry 0 into 15.
  ColrMap.fill({});
  LocalNumColors = -32768;
  RGBColor();
  EXPECT_EQ(ColrMap[0].first, 0) << "a negative count matches nothing";
}

// Matching again remembers the last map: a sequence of maps that differ in one entry, in their
// count, in "-c" or in nothing, with ColrMap written over in between, gives each time what a
// first match of that map gives.
TEST_F(MatcherState, EveryMatchGivesWhatAFreshMatchGives) {
  std::array<ColorMapEntry, kMapEntries> base{};
  for (int k = 0; k < kMapEntries; ++k) {
    // Red equals the index, so no two entries are alike and a result put in the wrong place can
    // show; k * 7 wraps at 256, as 37 gives 259 and so 3.
    base[k] = ColorMapEntry{static_cast<uint8_t>(k), static_cast<uint8_t>(255 - k),
                            static_cast<uint8_t>(k * 7)};
  }
  struct Step {
    int changed_entry;  // -1: none
    int16_t count;
    uint8_t vmode;
  };
  // Neighbouring steps differ in one respect at most: nothing, then entry 200, the mode, the
  // count, entry 3, the mode and the count again. A changed entry stays changed in the steps after
  // it.
  const Step steps[] = {{-1, 256, 0},
                        {-1, 256, 0},
                        {200, 256, 0},
                        {-1, 256, kColorsOption},
                        {-1, 16, kColorsOption},
                        {3, 16, kColorsOption},
                        {-1, 16, 0},
                        {-1, 256, 0}};
  auto match = [](const std::array<ColorMapEntry, kMapEntries>& map, const Step& step) {
    VMode = step.vmode;
    LocalColorMap = map;
    LocalNumColors = step.count;
    ColorMapSource = kLocalMap;
    // No table pair has a first colour below its second, so 1,2 cannot come from a match. It
    // exposes a repeated map whose result is not written again, and marks the entries above the
    // count as untouched.
    ColrMap.fill(ColrMapEntry{1, 2});
    RGBColor();
    return ColrMap;
  };
  std::vector<std::array<ColorMapEntry, kMapEntries>> maps;
  std::vector<std::array<ColrMapEntry, kMapEntries>> fresh;
  std::array<ColorMapEntry, kMapEntries> map = base;
  for (const Step& step : steps) {
    if (step.changed_entry >= 0) map[step.changed_entry] = ColorMapEntry{255, 0, 0};
    maps.push_back(map);
    // The reset before each match makes it a first match, whose result serves as the reference.
    reset_color_maps();
    fresh.push_back(match(map, step));
  }
  // The same maps one after the other, as a walk meets them.
  reset_color_maps();
  // No reset comes between these steps, so each one meets what the step before it left behind.
  for (std::size_t i = 0; i < maps.size(); ++i) {
    const auto got = match(maps[i], steps[i]);
    // Compares all 256 entries even for a count of 16, so a write above the count fails too.
    for (int k = 0; k < kMapEntries; ++k) {
      ASSERT_EQ(got[k].first, fresh[i][k].first) << "step " << i << ", entry " << k;
      ASSERT_EQ(got[k].second, fresh[i][k].second) << "step " << i << ", entry " << k;
    }
  }
}

}  // namespace
