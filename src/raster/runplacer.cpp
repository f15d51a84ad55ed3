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
#include "host/vectorlevel.h"
#include "raster/geometry.h"
#include "raster/planepacker.h"
#include "raster/putcode.h"
#include "raster/putpixel.h"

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
// The same colours apart, the first and the second of each index, for table look-ups of many
// indexes at a time: the left pixel is the first on odd rows and the second on even ones.
alignas(64) std::array<uint8_t, kMapEntries> first_colours{}, second_colours{};
// Whether the image's runs are still tried sixteen indexes at a time: the first run whose first
// sixteen are not all below 16 stops it, as a picture of more colours has few runs that are.
bool small_indexes_tried = true;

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
  const __m128i first = _mm_load_si128(reinterpret_cast<const __m128i*>(first_colours.data()));
  const __m128i second = _mm_load_si128(reinterpret_cast<const __m128i*>(second_colours.data()));
  const __m128i left = odd_row ? first : second;
  const __m128i right = odd_row ? second : first;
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

// The mask of a vector's first `count` bytes, of 64.
inline uint64_t first_bytes(uint32_t count) {
  return count >= 64 ? ~uint64_t{0} : (uint64_t{1} << count) - 1;
}

// The colours of 64 indexes at once from a table of 256: two permutes of 128 entries each,
// and the indexes' top bits choose between them.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) inline __m512i look_up_256(
    const __m512i table[4], __m512i indexes) {
  const __m512i low = _mm512_permutex2var_epi8(table[0], indexes, table[1]);
  const __m512i high = _mm512_permutex2var_epi8(table[2], indexes, table[3]);
  return _mm512_mask_blend_epi8(_mm512_movepi8_mask(indexes), low, high);
}

// Pairs for 64 indexes at a time, any indexes, `step` (1 or 2) apart; the last fewer than 64
// through masks, which neither read nor write beyond the run and the pairs. Places them all.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void place_pairs_avx512(
    const uint8_t* indexes, uint32_t pairs, uint32_t step, uint8_t* to, bool odd_row) {
  const uint8_t* const lefts = odd_row ? first_colours.data() : second_colours.data();
  const uint8_t* const rights = odd_row ? second_colours.data() : first_colours.data();
  __m512i left_table[4], right_table[4];
  for (int k = 0; k < 4; ++k) {
    left_table[k] = _mm512_load_si512(lefts + 64 * k);
    right_table[k] = _mm512_load_si512(rights + 64 * k);
  }
  // Every second byte of two vectors, for the indexes of every second column.
  alignas(64) static constexpr std::array<uint8_t, 64> kEvenBytes = [] {
    std::array<uint8_t, 64> evens{};
    for (int k = 0; k < 64; ++k) evens[k] = static_cast<uint8_t>(2 * k);
    return evens;
  }();
  const __m512i even_bytes = _mm512_load_si512(kEvenBytes.data());
  // After the interleave within each 128-bit lane, the lanes' halves in screen order.
  const __m512i first_half = _mm512_setr_epi64(0, 1, 8, 9, 2, 3, 10, 11);
  const __m512i second_half = _mm512_setr_epi64(4, 5, 12, 13, 6, 7, 14, 15);
  for (uint32_t i = 0; i < pairs; i += 64) {
    const uint32_t left_to_place = pairs - i;
    const uint32_t count = std::min<uint32_t>(left_to_place, 64);
    __m512i sixty_four;
    if (step == 1) {
      sixty_four = _mm512_maskz_loadu_epi8(first_bytes(count), indexes + i);
    } else {
      // Bytes 0, 2, ..., 2 * (count - 1) from the run's column 2i on, nothing after them.
      const uint32_t bytes = 2 * count - 1;
      const uint8_t* const from = indexes + 2 * i;
      const __m512i low = _mm512_maskz_loadu_epi8(first_bytes(bytes), from);
      const __m512i high =
          _mm512_maskz_loadu_epi8(first_bytes(bytes > 64 ? bytes - 64 : 0), from + 64);
      sixty_four = _mm512_permutex2var_epi8(low, even_bytes, high);
    }
    const __m512i left = look_up_256(left_table, sixty_four);
    const __m512i right = look_up_256(right_table, sixty_four);
    const __m512i low_pairs = _mm512_unpacklo_epi8(left, right);
    const __m512i high_pairs = _mm512_unpackhi_epi8(left, right);
    const uint32_t bytes = 2 * count;
    _mm512_mask_storeu_epi8(to + 2 * i, first_bytes(bytes),
                            _mm512_permutex2var_epi64(low_pairs, first_half, high_pairs));
    _mm512_mask_storeu_epi8(to + 2 * i + 64, first_bytes(bytes > 64 ? bytes - 64 : 0),
                            _mm512_permutex2var_epi64(low_pairs, second_half, high_pairs));
  }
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
  if (vector_level == VectorLevel::kAvx512) {
    place_pairs_avx512(indexes, whole, step, to, odd_row);
    i = whole;
  } else if (step == 1 && small_indexes_tried && vector_level == VectorLevel::kAvx2) {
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
      const auto at = static_cast<std::size_t>(index);
      first_colours[at] = ColrMap[at].first;
      second_colours[at] = ColrMap[at].second;
    }
    // AVX-512 places every pair from the colours apart.
    if (vector_level != VectorLevel::kAvx512) {
      // An entry is the odd rows' two pixels as they lie in memory; swapping its bytes gives
      // the even rows'.
      static_assert(sizeof(ColrMapEntry) == 2);
      std::memcpy(pair_pixels[1].data(), ColrMap.data(), sizeof pair_pixels[1]);
      std::memcpy(pair_pixels[0].data(), ColrMap.data(), sizeof pair_pixels[0]);
      for (uint16_t& pixels : pair_pixels[0]) pixels = std::rotl(pixels, 8);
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
