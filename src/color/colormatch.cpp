#include "color/colormatch.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "color/colorcells.h"
#include "color/dithertable.h"

namespace {

constexpr int32_t kFarther = 100'000'000;  // beyond every possible distance

int32_t squared(int32_t difference) {
  return difference * difference;
}

int32_t distance_between(const ColorMapEntry& color, const Rgb& candidate) {
  return squared(int32_t{color.red} - candidate.red) +
         squared(int32_t{color.green} - candidate.green) +
         squared(int32_t{color.blue} - candidate.blue);
}

constexpr std::array<uint8_t, kDitherEntries> kAllEntries = [] {
  std::array<uint8_t, kDitherEntries> entries{};
  for (int i = 0; i < kDitherEntries; ++i) entries[i] = static_cast<uint8_t>(i);
  return entries;
}();

// The cell of the colour cube that a colour lies in: its components' top bits, red highest.
inline uint32_t color_cell(const ColorMapEntry& color) {
  static_assert(kColorCellShift == 3);
  return uint32_t{color.red & 0xF8u} << 7 | uint32_t{color.green & 0xF8u} << 2 |
         uint32_t{color.blue} >> 3;
}

}  // namespace

uint8_t nearest_entry_one_by_one(const ColorMapEntry& color, bool mixtures) {
  const uint8_t* candidates = mixtures ? kAllEntries.data() : SolidIndex.data();
  const int count = mixtures ? kDitherEntries : kSolidColors;
  int32_t best_distance = kFarther;
  uint8_t best = candidates[0];
  for (int k = 0; k < count; ++k) {
    const int32_t distance = distance_between(color, DitherRGB[candidates[k]]);
    // Strictly less: of two equally near candidates the first visited wins.
    if (distance < best_distance) {
      best_distance = distance;
      best = candidates[k];
      if (distance == 0) break;
    }
  }
  return best;
}

namespace {

// The first of the nearest of the candidates that a cell lists.
uint8_t nearest_listed(const ColorMapEntry& color, const uint8_t* list) {
  // Both orders of the matcher visit the entries by their numbers, so the least distance x 128
  // + entry is the first of the nearest (distances stay below 2^18).
  uint32_t best = UINT32_MAX;
  for (uint32_t k = 1; k <= list[0]; ++k) {
    const auto distance = static_cast<uint32_t>(distance_between(color, DitherRGB[list[k]]));
    best = std::min(best, distance << 7 | list[k]);
  }
  return static_cast<uint8_t>(best & 127);
}

}  // namespace

uint8_t nearest_entry(const ColorMapEntry& color, bool mixtures) {
  const uint16_t cell = (mixtures ? MixtureCells : SolidCells)[color_cell(color)];
  // Most colours lie in cells with one candidate: it is the nearest, with no distance.
  if (cell < kCellListBase) return static_cast<uint8_t>(cell);
  return nearest_listed(
      color, (mixtures ? MixtureCellLists.data() : SolidCellLists.data()) + (cell - kCellListBase));
}

void nearest_entries(const ColorMapEntry* colors, int count, bool mixtures, uint8_t* entries) {
  const uint16_t* const cells = mixtures ? MixtureCells.data() : SolidCells.data();
  std::array<uint16_t, 256> listed_cells;
  std::array<uint8_t, 256> listed;
  int listed_count = 0;
  count = std::min(count, 256);
  for (int k = 0; k < count; ++k) {
    const uint16_t cell = cells[color_cell(colors[k])];
    // A listing cell's number is no entry: the second pass writes that entry again.
    entries[k] = static_cast<uint8_t>(cell);
    listed_cells[static_cast<std::size_t>(listed_count)] = cell;
    listed[static_cast<std::size_t>(listed_count)] = static_cast<uint8_t>(k);
    listed_count += cell >= kCellListBase ? 1 : 0;
  }
  const uint8_t* const lists = mixtures ? MixtureCellLists.data() : SolidCellLists.data();
  for (int j = 0; j < listed_count; ++j) {
    const uint8_t k = listed[static_cast<std::size_t>(j)];
    entries[k] = nearest_listed(
        colors[k], lists + (listed_cells[static_cast<std::size_t>(j)] - kCellListBase));
  }
}
