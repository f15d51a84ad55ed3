#include "viewer/colormatch.h"

#include <array>
#include <climits>
#include <cstdint>

#include "raster/vectorlevel.h"
#include "viewer/dithertable.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {

constexpr int32_t kFarther = 100'000'000;  // beyond every possible distance

int32_t squared(int32_t difference) {
  return difference * difference;
}

constexpr std::array<uint8_t, kDitherEntries> kAllEntries = [] {
  std::array<uint8_t, kDitherEntries> entries{};
  for (int i = 0; i < kDitherEntries; ++i) entries[i] = static_cast<uint8_t>(i);
  return entries;
}();

#if defined(__SSE2__)

// Candidates four to a group, in the order of the search: the red and green of each as 16-bit
// pairs, then its blue beside a 0, and its position in the search. Padded to a multiple of
// four with a colour far from every map colour (its distance is at least 745^2 x 3, far above
// 195,075, and small enough for 32 bits).
constexpr int16_t kPadComponent = 1000;

template <int kCount>
struct Candidates {
  static constexpr int kGroups = (kCount + 3) / 4;
  alignas(16) std::array<int16_t, 8 * kGroups> red_green{};
  alignas(16) std::array<int16_t, 8 * kGroups> blue{};
  alignas(16) std::array<int32_t, 4 * kGroups> position{};
  std::array<uint8_t, 4 * kGroups> entries{};
};

template <int kCount>
constexpr Candidates<kCount> make_candidates(const std::array<uint8_t, kCount>& order) {
  Candidates<kCount> c{};
  for (int i = 0; i < 4 * Candidates<kCount>::kGroups; ++i) {
    const bool real = i < kCount;
    const Rgb rgb = real ? DitherRGB[order[i]] : Rgb{0, 0, 0};
    c.red_green[2 * i] = real ? rgb.red : kPadComponent;
    c.red_green[2 * i + 1] = real ? rgb.green : kPadComponent;
    c.blue[2 * i] = real ? rgb.blue : kPadComponent;
    c.blue[2 * i + 1] = 0;
    c.position[i] = i;
    c.entries[i] = real ? order[i] : order[0];
  }
  return c;
}

constexpr Candidates<kDitherEntries> kMixtures = make_candidates<kDitherEntries>(kAllEntries);
constexpr Candidates<kSolidColors> kSolids = make_candidates<kSolidColors>(SolidIndex);

inline __m128i min_epi32(__m128i a, __m128i b) {
  const __m128i a_less = _mm_cmplt_epi32(a, b);
  return _mm_or_si128(_mm_and_si128(a_less, a), _mm_andnot_si128(a_less, b));
}

// The keys of group g: each candidate's distance x 128 + its position in the search
// (distances stay below 2^18).
template <int kCount>
inline __m128i group_keys(const Candidates<kCount>& c, int g, __m128i red_green, __m128i blue) {
  const __m128i rg = _mm_sub_epi16(
      red_green, _mm_load_si128(reinterpret_cast<const __m128i*>(&c.red_green[8 * g])));
  const __m128i b =
      _mm_sub_epi16(blue, _mm_load_si128(reinterpret_cast<const __m128i*>(&c.blue[8 * g])));
  const __m128i distance = _mm_add_epi32(_mm_madd_epi16(rg, rg), _mm_madd_epi16(b, b));
  return _mm_or_si128(_mm_slli_epi32(distance, 7),
                      _mm_load_si128(reinterpret_cast<const __m128i*>(&c.position[4 * g])));
}

// Four distances at once: the smallest key is the nearest candidate, the earlier one on a
// tie, as a one-by-one search with a strict comparison finds. Keys are unique, so the order
// in which they are compared does not matter, and two chains of minima run side by side.
template <int kCount>
uint8_t nearest_of(const Candidates<kCount>& c, const ColorMapEntry& color) {
  static_assert(4 * Candidates<kCount>::kGroups <= 128);
  const __m128i red_green = _mm_set1_epi32(color.red | color.green << 16);
  const __m128i blue = _mm_set1_epi32(color.blue);
  __m128i best = _mm_set1_epi32(INT32_MAX);
  __m128i other_best = best;
  int g = 0;
  for (; g + 2 <= Candidates<kCount>::kGroups; g += 2) {
    best = min_epi32(best, group_keys(c, g, red_green, blue));
    other_best = min_epi32(other_best, group_keys(c, g + 1, red_green, blue));
  }
  if (g < Candidates<kCount>::kGroups) best = min_epi32(best, group_keys(c, g, red_green, blue));
  best = min_epi32(best, other_best);
  best = min_epi32(best, _mm_shuffle_epi32(best, _MM_SHUFFLE(1, 0, 3, 2)));
  best = min_epi32(best, _mm_shuffle_epi32(best, _MM_SHUFFLE(2, 3, 0, 1)));
  return c.entries[_mm_cvtsi128_si32(best) & 127];
}

// The same with eight candidates at a time and the processor's own minimum.
template <int kCount>
__attribute__((target("avx2"))) uint8_t nearest_of_avx2(const Candidates<kCount>& c,
                                                        const ColorMapEntry& color) {
  const __m256i red_green = _mm256_set1_epi32(color.red | color.green << 16);
  const __m256i blue = _mm256_set1_epi32(color.blue);
  __m256i best = _mm256_set1_epi32(INT32_MAX);
  int g = 0;
  for (; g + 2 <= Candidates<kCount>::kGroups; g += 2) {
    const __m256i rg = _mm256_sub_epi16(
        red_green, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&c.red_green[8 * g])));
    const __m256i b = _mm256_sub_epi16(
        blue, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&c.blue[8 * g])));
    const __m256i distance = _mm256_add_epi32(_mm256_madd_epi16(rg, rg), _mm256_madd_epi16(b, b));
    best = _mm256_min_epi32(
        best,
        _mm256_or_si256(_mm256_slli_epi32(distance, 7),
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(&c.position[4 * g]))));
  }
  __m128i least = _mm_min_epi32(_mm256_castsi256_si128(best), _mm256_extracti128_si256(best, 1));
  if (g < Candidates<kCount>::kGroups) {
    least = _mm_min_epi32(
        least, group_keys(c, g, _mm256_castsi256_si128(red_green), _mm256_castsi256_si128(blue)));
  }
  least = _mm_min_epi32(least, _mm_shuffle_epi32(least, _MM_SHUFFLE(1, 0, 3, 2)));
  least = _mm_min_epi32(least, _mm_shuffle_epi32(least, _MM_SHUFFLE(2, 3, 0, 1)));
  return c.entries[_mm_cvtsi128_si32(least) & 127];
}

#endif

}  // namespace

uint8_t nearest_entry_one_by_one(const ColorMapEntry& color, bool mixtures) {
  const uint8_t* candidates = mixtures ? kAllEntries.data() : SolidIndex.data();
  const int count = mixtures ? kDitherEntries : kSolidColors;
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

uint8_t nearest_entry(const ColorMapEntry& color, bool mixtures) {
#if defined(__SSE2__)
  if (vector_level == VectorLevel::kAvx2) {
    return mixtures ? nearest_of_avx2(kMixtures, color) : nearest_of_avx2(kSolids, color);
  }
  if (vector_level == VectorLevel::kSse2) {
    return mixtures ? nearest_of(kMixtures, color) : nearest_of(kSolids, color);
  }
#endif
  return nearest_entry_one_by_one(color, mixtures);
}
