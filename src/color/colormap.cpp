#include "color/colormap.h"

#include <algorithm>
#include <cstring>

#include "color/colormatch.h"
#include "color/dithertable.h"
#include "gif/viewing.h"

std::array<ColorMapEntry, kMapEntries> DefaultColorMap{};
std::array<ColorMapEntry, kMapEntries> LocalColorMap{};
int16_t DefaultNumColors = 0;
int16_t LocalNumColors = 0;
uint8_t ColorMapSource = kNoMap;
std::array<ColrMapEntry, kMapEntries> ColrMap{};

namespace {

// The last map matched and what it gave: a walk matches its global map again for every image
// that has none of its own, and a file's local maps are often all the same.
struct LastMatch {
  bool valid = false;
  bool mixtures = false;
  int entries = 0;
  std::array<ColorMapEntry, kMapEntries> map{};
  std::array<ColrMapEntry, kMapEntries> pairs{};
};
LastMatch last_match;
static_assert(sizeof(ColorMapEntry) == 3, "maps are compared as bytes");

bool same_as_last_match(const ColorMapEntry* map, int entries, bool mixtures) {
  return last_match.valid && last_match.mixtures == mixtures && last_match.entries == entries &&
         std::memcmp(last_match.map.data(), map, sizeof(ColorMapEntry) * entries) == 0;
}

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
  if (same_as_last_match(map, entries, mixtures)) {
    std::copy_n(last_match.pairs.begin(), entries, ColrMap.begin());
    return;
  }
  std::array<uint8_t, kMapEntries> nearest;
  nearest_entries(map, entries, mixtures, nearest.data());
  for (int k = 0; k < entries; ++k) {
    const DitherPair& pair = DitherPairs[nearest[static_cast<std::size_t>(k)]];
    ColrMap[k] = ColrMapEntry{pair.first, pair.second};
  }
  last_match.valid = true;
  last_match.mixtures = mixtures;
  last_match.entries = entries;
  std::copy_n(map, entries, last_match.map.begin());
  std::copy_n(ColrMap.begin(), entries, last_match.pairs.begin());
}

void reset_color_maps() {
  DefaultColorMap.fill({});
  LocalColorMap.fill({});
  DefaultNumColors = 0;
  LocalNumColors = 0;
  ColorMapSource = kNoMap;
  ColrMap.fill({});
  last_match = LastMatch{};
}
