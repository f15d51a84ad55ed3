#include "viewer/colormap.h"

#include <algorithm>

#include "viewer/dithertable.h"
#include "viewer/driver.h"

std::array<ColorMapEntry, kMapEntries> DefaultColorMap{};
std::array<ColorMapEntry, kMapEntries> LocalColorMap{};
int16_t DefaultNumColors = 0;
int16_t LocalNumColors = 0;
uint8_t ColorMapSource = kNoMap;
std::array<ColrMapEntry, kMapEntries> ColrMap{};

namespace {

constexpr int32_t kFarther = 100'000'000;  // beyond every possible distance

int32_t squared(int32_t difference) { return difference * difference; }

uint8_t nearest_entry(const ColorMapEntry& color, const uint8_t* candidates, int count) {
  int32_t best_distance = kFarther;
  uint8_t best = candidates[0];
  for (int k = 0; k < count; ++k) {
    const Rgb& mix = DitherRGB[candidates[k]];
    const int32_t distance = squared(int32_t{color.red} - mix.red) +
                             squared(int32_t{color.green} - mix.green) +
                             squared(int32_t{color.blue} - mix.blue);
    // Strictly less: of two equally near candidates the first visited wins.
    if (distance < best_distance) {
      best_distance = distance;
      best = candidates[k];
      if (distance == 0) break;
    }
  }
  return best;
}

constexpr std::array<uint8_t, kDitherEntries> kAllEntries = [] {
  std::array<uint8_t, kDitherEntries> entries{};
  for (int i = 0; i < kDitherEntries; ++i) entries[i] = static_cast<uint8_t>(i);
  return entries;
}();

}  // namespace

void RGBColor() {
  const ColorMapEntry* map;
  int16_t count;
  if (ColorMapSource == kGlobalMap) {
    map = DefaultColorMap.data();
    count = DefaultNumColors;
  } else if (ColorMapSource == kLocalMap) {
    map = LocalColorMap.data();
    count = LocalNumColors;
  } else {
    return;
  }
  // Counts outside 0..256 come only from reserved flag bits: a negative one matches nothing,
  // a larger one the 256 entries that the tables hold.
  const int entries = std::clamp<int>(count, 0, kMapEntries);
  const bool mixtures = (VMode & kColorsOption) != 0;
  const uint8_t* candidates = mixtures ? kAllEntries.data() : SolidIndex.data();
  const int candidate_count = mixtures ? kDitherEntries : kSolidColors;
  for (int k = 0; k < entries; ++k) {
    const DitherPair& pair = DitherPairs[nearest_entry(map[k], candidates, candidate_count)];
    ColrMap[k] = ColrMapEntry{pair.first, pair.second};
  }
}

void reset_color_maps() {
  DefaultColorMap.fill({});
  LocalColorMap.fill({});
  DefaultNumColors = 0;
  LocalNumColors = 0;
  ColorMapSource = kNoMap;
  ColrMap.fill({});
}
