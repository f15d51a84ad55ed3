// The colour maps of the file, the choice between them, and ColrMap: the display colours that
// each colour index is drawn in.
#pragma once

#include <array>
#include <cstdint>

#include "gif/gifreade.h"

inline constexpr int16_t kMapEntries = 256;

inline constexpr uint8_t kNoMap = 0;
inline constexpr uint8_t kGlobalMap = 1;
inline constexpr uint8_t kLocalMap = 2;

struct ColrMapEntry {
  uint8_t first, second;  // display colours; equal unless "-c" chose a mixture
};

extern std::array<ColorMapEntry, kMapEntries> DefaultColorMap;
extern std::array<ColorMapEntry, kMapEntries> LocalColorMap;
extern int16_t DefaultNumColors;
extern int16_t LocalNumColors;
extern uint8_t ColorMapSource;
extern std::array<ColrMapEntry, kMapEntries> ColrMap;

// Matches each entry of the map that ColorMapSource names to the nearest display colour, or
// with "-c" the nearest mixture, and writes the pair into ColrMap.
void RGBColor();

void reset_color_maps();
