#include "viewer/colormap.h"

#include <algorithm>

#include "viewer/colormatch.h"
#include "viewer/dithertable.h"
#include "viewer/viewing.h"

std::array<ColorMapEntry, kMapEntries> DefaultColorMap{};
std::array<ColorMapEntry, kMapEntries> LocalColorMap{};
int16_t DefaultNumColors = 0;
int16_t LocalNumColors = 0;
uint8_t ColorMapSource = kNoMap;
std::array<ColrMapEntry, kMapEntries> ColrMap{};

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
  for (int k = 0; k < entries; ++k) {
    // A colour the map repeats (maps are often padded with black) is matched once.
    if (k > 0 && map[k].red == map[k - 1].red && map[k].green == map[k - 1].green &&
        map[k].blue == map[k - 1].blue) {
      ColrMap[k] = ColrMap[k - 1];
      continue;
    }
    const DitherPair& pair = DitherPairs[nearest_entry(map[k], mixtures)];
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
