#include "color/colormatch.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#if defined(__SSE2__)
// GCC 12's AVX-512 intrinsics start some results from undefined vectors, which its warnings
// take for uninitialised values (GCC's bug 105593, mended in later versions).
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif

#include "color/colorcells.h"
#include "color/dithertable.h"
#include "host/vectorlevel.h"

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

namespace {

// The colours from `first` on whose cell has one candidate get it in `entries`; the others are
// listed, with their cells, for the search. Returns how many are listed.
int take_single_candidates(const ColorMapEntry* colors, int first, int count, const uint16_t* cells,
                           uint8_t* entries, uint32_t* listed_cells, uint32_t* listed,
                           int listed_count) {
  for (int k = first; k < count; ++k) {
    const uint16_t cell = cells[color_cell(colors[k])];
    // A listing cell's number is no entry: the search writes that entry again.
    entries[k] = static_cast<uint8_t>(cell);
    listed_cells[listed_count] = cell;
    listed[listed_count] = static_cast<uint32_t>(k);
    listed_count += cell >= kCellListBase ? 1 : 0;
  }
  return listed_count;
}

#if defined(__SSE2__)

// The same for sixteen colours at a time: their cells by a byte permute and shifts, the cells'
// words by one gather, the listed ones packed together. Returns how many colours it took, with
// the count of those listed in *listed_count.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) int take_single_candidates_avx512(
    const ColorMapEntry* colors, int count, const uint16_t* cells, uint8_t* entries,
    uint32_t* listed_cells, uint32_t* listed, int* listed_count) {
  static_assert(sizeof(ColorMapEntry) == 3 && kColorCellShift == 3 && kColorCells == 32768);
  // Colour j's red, green and blue into bytes 0 to 2 of lane j; byte 3 zero.
  alignas(64) static constexpr std::array<uint8_t, 64> kSpread = [] {
    std::array<uint8_t, 64> spread{};
    for (int j = 0; j < 16; ++j) {
      for (int c = 0; c < 3; ++c) spread[4 * j + c] = static_cast<uint8_t>(3 * j + c);
    }
    return spread;
  }();
  const __m512i spread = _mm512_load_si512(kSpread.data());
  constexpr __mmask64 kColourBytes = 0x7777777777777777;
  // A gather reads two bytes beyond the word it wants, so the last cell's word is put in.
  const __m512i last_cell = _mm512_set1_epi32(kColorCells - 1);
  const __m512i last_cell_word = _mm512_set1_epi32(cells[kColorCells - 1]);
  const __m512i lanes = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  int k = 0, listed_so_far = *listed_count;
  for (; k + 16 <= count; k += 16) {
    const __m512i bytes = _mm512_maskz_loadu_epi8(0xFFFFFFFFFFFF, colors + k);
    const __m512i rgb = _mm512_maskz_permutexvar_epi8(kColourBytes, spread, bytes);
    // (r >> 3) << 10 | (g >> 3) << 5 | b >> 3, as color_cell makes it.
    const __m512i cell = _mm512_or_si512(
        _mm512_or_si512(_mm512_slli_epi32(_mm512_and_si512(rgb, _mm512_set1_epi32(0xF8)), 7),
                        _mm512_and_si512(_mm512_srli_epi32(rgb, 6), _mm512_set1_epi32(0x3E0))),
        _mm512_srli_epi32(rgb, 19));
    const __mmask16 inside = _mm512_cmpneq_epi32_mask(cell, last_cell);
    const __m512i words =
        _mm512_and_si512(_mm512_mask_i32gather_epi32(last_cell_word, inside, cell, cells, 2),
                         _mm512_set1_epi32(0xFFFF));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(entries + k), _mm512_cvtepi32_epi8(words));
    const __mmask16 listing = _mm512_cmpge_epu32_mask(words, _mm512_set1_epi32(kCellListBase));
    // Packed in a register and stored whole: the arrays have room for sixteen beyond the last.
    _mm512_storeu_si512(listed_cells + listed_so_far, _mm512_maskz_compress_epi32(listing, words));
    _mm512_storeu_si512(
        listed + listed_so_far,
        _mm512_maskz_compress_epi32(listing, _mm512_add_epi32(lanes, _mm512_set1_epi32(k))));
    listed_so_far += std::popcount(static_cast<unsigned>(listing));
  }
  *listed_count = listed_so_far;
  return k;
}

// Each component of the dither table's entries, 128 bytes a component.
struct Components {
  alignas(64) std::array<uint8_t, 128> red{}, green{}, blue{};
};
constexpr Components kComponents = [] {
  Components components;
  for (int i = 0; i < kDitherEntries; ++i) {
    components.red[i] = DitherRGB[i].red;
    components.green[i] = DitherRGB[i].green;
    components.blue[i] = DitherRGB[i].blue;
  }
  return components;
}();

// The squared differences between `value` and one component of up to sixteen candidates.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) inline __m512i squared_differences(
    const std::array<uint8_t, 128>& table, __m512i candidates, uint8_t value) {
  const __m512i values = _mm512_permutex2var_epi8(_mm512_load_si512(table.data()), candidates,
                                                  _mm512_load_si512(table.data() + 64));
  const __m512i difference = _mm512_sub_epi32(_mm512_cvtepu8_epi32(_mm512_castsi512_si128(values)),
                                              _mm512_set1_epi32(value));
  return _mm512_mullo_epi32(difference, difference);
}

// The most candidates that a cell of `lists` lists.
template <std::size_t kBytes>
constexpr int longest_list(const std::array<uint8_t, kBytes>& lists) {
  int longest = 0;
  for (std::size_t at = 0; at < kBytes; at += lists[at] + 1u)
    longest = std::max<int>(longest, lists[at]);
  return longest;
}
static_assert(longest_list(MixtureCellLists) <= 16 && longest_list(SolidCellLists) <= 16,
              "a vector holds every candidate of a cell");

// The search of the cells that list candidates, one colour at a time but all its candidates at
// once, with the keys that nearest_listed makes.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void search_listed_avx512(
    const ColorMapEntry* colors, const uint8_t* lists, const uint32_t* listed_cells,
    const uint32_t* listed, int listed_count, uint8_t* entries) {
  for (int j = 0; j < listed_count; ++j) {
    const uint32_t k = listed[j];
    const uint8_t* const list = lists + (listed_cells[j] - kCellListBase);
    // A cell lists at most 16 candidates; those beyond its count are not read.
    const uint32_t count_mask = (1u << list[0]) - 1;
    const __m512i candidates = _mm512_maskz_loadu_epi8(count_mask, list + 1);
    const __m512i distance = _mm512_add_epi32(
        _mm512_add_epi32(squared_differences(kComponents.red, candidates, colors[k].red),
                         squared_differences(kComponents.green, candidates, colors[k].green)),
        squared_differences(kComponents.blue, candidates, colors[k].blue));
    const __m512i keys = _mm512_or_si512(_mm512_slli_epi32(distance, 7),
                                         _mm512_cvtepu8_epi32(_mm512_castsi512_si128(candidates)));
    entries[k] = static_cast<uint8_t>(
        _mm512_mask_reduce_min_epu32(static_cast<__mmask16>(count_mask), keys) & 127);
  }
}

#endif

}  // namespace

void nearest_entries(const ColorMapEntry* colors, int count, bool mixtures, uint8_t* entries) {
  const uint16_t* const cells = mixtures ? MixtureCells.data() : SolidCells.data();
  count = std::min(count, 256);
  std::array<uint32_t, 256 + 16> listed_cells, listed;
  int listed_count = 0, taken = 0;
#if defined(__SSE2__)
  if (vector_level == VectorLevel::kAvx512) {
    taken = take_single_candidates_avx512(colors, count, cells, entries, listed_cells.data(),
                                          listed.data(), &listed_count);
  }
#endif
  listed_count = take_single_candidates(colors, taken, count, cells, entries, listed_cells.data(),
                                        listed.data(), listed_count);
  const uint8_t* const lists = mixtures ? MixtureCellLists.data() : SolidCellLists.data();
#if defined(__SSE2__)
  if (vector_level == VectorLevel::kAvx512) {
    search_listed_avx512(colors, lists, listed_cells.data(), listed.data(), listed_count, entries);
    return;
  }
#endif
  for (int j = 0; j < listed_count; ++j) {
    const uint32_t k = listed[static_cast<std::size_t>(j)];
    entries[k] = nearest_listed(
        colors[k], lists + (listed_cells[static_cast<std::size_t>(j)] - kCellListBase));
  }
}
