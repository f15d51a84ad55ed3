#include "raster/runplacer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "color/colormap.h"
#include "gif/gifbase.h"
#include "gif/viewing.h"
#include "raster/geometry.h"
#include "raster/planepacker.h"
#include "raster/putcode.h"
#include "raster/putpixel.h"
#include "raster/vectorlevel.h"

namespace {

constexpr uint16_t kNoRow = 0xFFFF;
constexpr uint32_t kNarrowestRunRow = 8;

// The screen row being drawn, one colour byte per column, for the runs that are not packed
// straight from the decoded row; columns staged_first to staged_last - 1 differ from video
// memory, or equal it.
std::array<uint8_t, kScreenColumns> staged{};
uint16_t staged_row = kNoRow;
uint16_t staged_first = 0, staged_last = 0;

// With "-c", the two screen pixels of each colour index as they lie side by side in memory, on
// even rows and on odd rows, where the mixture's colours change sides; made at each image's
// start from ColrMap as the colour map routine left it.
std::array<std::array<uint16_t, kMapEntries>, 2> pair_pixels{};
// The same for indexes 0 to 15, the left and the right pixels apart, on even and odd rows.
alignas(16) std::array<std::array<uint8_t, 16>, 2> left_pixels{}, right_pixels{};
// Whether the image's runs are still tried sixteen indexes at a time: the first run whose first
// sixteen are not all below 16 stops it, as a picture of more colours has few runs that are.
bool small_indexes_tried = true;

uint16_t pixels_side_by_side(uint8_t left, uint8_t right) {
  const uint8_t bytes[2] = {left, right};
  uint16_t pixels;
  std::memcpy(&pixels, bytes, sizeof pixels);
  return pixels;
}

// Makes the row that Y lands on the staged row; rows wrap modulo 200 as putpixel wraps them.
inline void stage_row(uint16_t y) {
  const uint16_t row = static_cast<uint16_t>(y % kScreenRows);
  if (row == staged_row) return;
  Flush_Staged_Row();
  staged_row = row;
}

inline void mark_staged(uint32_t first, uint32_t last) {
  if (first >= last) return;
  if (staged_first == staged_last) {
    staged_first = static_cast<uint16_t>(first);
    staged_last = static_cast<uint16_t>(last);
  } else {
    staged_first = std::min<uint16_t>(staged_first, static_cast<uint16_t>(first));
    staged_last = std::max<uint16_t>(staged_last, static_cast<uint16_t>(last));
  }
}

// Screen columns from x on that lie on the screen, of `wanted`.
inline uint32_t visible(uint32_t x, uint32_t wanted) {
  return x >= kScreenColumns ? 0 : std::min(wanted, kScreenColumns - x);
}

// One pixel each, every picture column. Without "-c" a run holds display colours and needs no
// staging: it is packed into the planes straight from the run.
void place_single(const uint8_t* colours, uint32_t count, uint32_t x) {
  const uint32_t shown = visible(x, count);
  if (shown == 0) return;
  Pack_Span(colours, staged_row, static_cast<uint16_t>(x), static_cast<uint16_t>(x + shown));
}

// Every second picture column, from the first whose counter is odd (display colours, as
// without "-c").
uint32_t place_half_width(const uint8_t* indexes, uint32_t count, uint32_t x, uint16_t column) {
  const uint32_t start = (column & 1) ? 0 : 1;
  const uint32_t drawn = count > start ? (count - start + 1) / 2 : 0;
  const uint32_t shown = visible(x, drawn);
  for (uint32_t i = 0; i < shown; ++i) staged[x + i] = indexes[start + 2 * i];
  mark_staged(x, x + shown);
  return drawn;
}

#if defined(__SSE2__)

// Pairs for sixteen consecutive indexes at a time, while they are all below 16 (as every index
// of a picture of up to 16 colours is): two table lookups and an interleave. Returns how many
// pairs it placed.
__attribute__((target("avx2"))) uint32_t place_pairs_of_small_indexes(const uint8_t* indexes,
                                                                      uint32_t pairs, uint8_t* to,
                                                                      bool odd_row) {
  const __m128i left =
      _mm_load_si128(reinterpret_cast<const __m128i*>(left_pixels[odd_row].data()));
  const __m128i right =
      _mm_load_si128(reinterpret_cast<const __m128i*>(right_pixels[odd_row].data()));
  const __m128i above_15 = _mm_set1_epi8(static_cast<char>(0xF0));
  uint32_t i = 0;
  for (; i + 16 <= pairs; i += 16) {
    const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(indexes + i));
    if (!_mm_testz_si128(sixteen, above_15)) break;
    const __m128i lefts = _mm_shuffle_epi8(left, sixteen);
    const __m128i rights = _mm_shuffle_epi8(right, sixteen);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 2 * i), _mm_unpacklo_epi8(lefts, rights));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 2 * i + 16), _mm_unpackhi_epi8(lefts, rights));
  }
  return i;
}

#endif

// Four pairs to one store, the first pair in the lowest bytes (little-endian machines only),
// from pair i on, of indexes kStep apart. Returns how many pairs are placed then.
template <uint32_t kStep>
uint32_t place_pairs_by_four(const uint8_t* indexes, uint32_t whole, uint8_t* to,
                             const uint16_t* pairs, uint32_t i) {
  for (; i + 4 <= whole; i += 4) {
    const uint8_t* const four = indexes + kStep * i;
    const uint64_t eight = uint64_t{pairs[four[0]]} | uint64_t{pairs[four[kStep]]} << 16 |
                           uint64_t{pairs[four[2 * kStep]]} << 32 |
                           uint64_t{pairs[four[3 * kStep]]} << 48;
    std::memcpy(to + 2 * i, &eight, sizeof eight);
  }
  return i;
}

// Two screen pixels per drawn picture column; the mixture's colours change sides with the row.
void place_pairs(const uint8_t* indexes, uint32_t drawn, uint32_t step, uint32_t x, bool odd_row) {
  const uint32_t shown = visible(x, 2 * drawn);
  const uint32_t whole = shown / 2;
  uint8_t* const to = staged.data() + x;
  const uint16_t* const pairs = pair_pixels[odd_row ? 1 : 0].data();
  uint32_t i = 0;
#if defined(__SSE2__)
  if (step == 1 && small_indexes_tried && vector_level == VectorLevel::kAvx2) {
    i = place_pairs_of_small_indexes(indexes, whole, to, odd_row);
    if (i == 0 && whole >= 16) small_indexes_tried = false;
  }
#endif
  if constexpr (std::endian::native == std::endian::little) {
    i = step == 1 ? place_pairs_by_four<1>(indexes, whole, to, pairs, i)
                  : place_pairs_by_four<2>(indexes, whole, to, pairs, i);
  }
  for (; i < whole; ++i) std::memcpy(to + 2 * i, &pairs[indexes[step * i]], 2);
  // The screen's last column takes the left pixel of a pair alone.
  if (shown & 1) {
    const ColrMapEntry colors = ColrMap[indexes[step * whole]];
    to[2 * whole] = odd_row ? colors.first : colors.second;
  }
  mark_staged(x, x + shown);
}

}  // namespace

bool Runs_Cover_Geometry() {
  if (LeftEdge > RightEdge || RightEdge == 0xFFFF) return false;
  const uint32_t width = uint32_t{RightEdge} - LeftEdge + 1;
  // A row this narrow costs the run path more per row than Put_Code costs per pixel.
  if (width < kNarrowestRunRow) return false;
  const uint32_t pixels_per_column = (VMode & kColorsOption) ? 2 : 1;
  return uint32_t{LeftEdge} + pixels_per_column * width <= 0x10000;
}

void Start_Run_Image() {
  if (VMode & kColorsOption) {
    for (int index = 0; index < kMapEntries; ++index) {
      const ColrMapEntry colors = ColrMap[static_cast<std::size_t>(index)];
      pair_pixels[0][static_cast<std::size_t>(index)] =
          pixels_side_by_side(colors.second, colors.first);
      pair_pixels[1][static_cast<std::size_t>(index)] =
          pixels_side_by_side(colors.first, colors.second);
      if (index < 16) {
        left_pixels[0][static_cast<std::size_t>(index)] = colors.second;
        right_pixels[0][static_cast<std::size_t>(index)] = colors.first;
        left_pixels[1][static_cast<std::size_t>(index)] = colors.first;
        right_pixels[1][static_cast<std::size_t>(index)] = colors.second;
      }
    }
  }
  staged_row = kNoRow;
  staged_first = staged_last = 0;
  small_indexes_tried = true;
}

void Put_Run(const uint8_t* indexes, uint32_t count) {
  const uint8_t vmode = VMode;
  const bool half_height = (vmode & kHalfHeightOption) != 0;
  const unsigned horizontal = vmode & (kColorsOption | kHalfWidthOption);
  while (count > 0) {
    // Under -h the fourth interlace pass is dropped, and with it every later pixel.
    if (half_height && Interlaced && (LineOffset[InterlacePass] >> 1) == 1) return;
    const uint32_t left_in_row = uint32_t{RightEdge} - dotx + 1;
    const uint32_t n = std::min(count, left_in_row);
    stage_row(Y);
    const uint32_t x = X;
    if (horizontal == 0) {
      place_single(indexes, n, x);
      X = static_cast<uint16_t>(x + n);
    } else if (horizontal == kHalfWidthOption) {
      X = static_cast<uint16_t>(x + place_half_width(indexes, n, x, dotx));
    } else {
      const bool half_width = horizontal != kColorsOption;
      const uint32_t start = (half_width && !(dotx & 1)) ? 1 : 0;
      const uint32_t drawn = half_width ? (n > start ? (n - start + 1) / 2 : 0) : n;
      place_pairs(indexes + start, drawn, half_width ? 2 : 1, x, (Y & 1) != 0);
      X = static_cast<uint16_t>(x + 2 * drawn);
    }
    dotx = static_cast<uint16_t>(dotx + n);
    if (dotx > RightEdge) End_Picture_Row();
    indexes += n;
    count -= n;
  }
}

void Flush_Staged_Row() {
  if (staged_first != staged_last) {
    Pack_Span(staged.data() + staged_first, staged_row, staged_first, staged_last);
    staged_first = staged_last = 0;
  }
}
