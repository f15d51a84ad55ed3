#include "raster/planepacker.h"

#include <array>
#include <bit>
#include <cstring>

#include "host/vectorlevel.h"
#include "machine/videomemory.h"
#include "raster/putpixel.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {

constexpr uint64_t kLowBitOfEachByte = 0x0101010101010101;
// Moves bit 0 of byte k of a word to bit 63 - k, so that one multiplication gathers eight
// pixels' bits into the top byte with the leftmost pixel highest. The partial products are
// distinct powers of two, so nothing carries into the top byte.
constexpr uint64_t kGatherBits = 0x8040201008040201;

// The bit of colour bit `bit` of eight pixels, the leftmost in bit 7.
inline uint8_t plane_byte(uint64_t colors, unsigned bit) {
  return static_cast<uint8_t>((((colors >> bit) & kLowBitOfEachByte) * kGatherBits) >> 56);
}

// The bits of columns first..last - 1 within the byte that holds columns 8b..8b + 7.
inline uint8_t span_mask(unsigned first_in_byte, unsigned end_in_byte) {
  return static_cast<uint8_t>((0xFFu >> first_in_byte) & ~(0xFFu >> end_in_byte));
}

inline void write_masked(uint8_t* byte, uint8_t bits, uint8_t mask) {
  *byte = static_cast<uint8_t>((*byte & ~mask) | (bits & mask));
}

// The colour bit that each plane holds, by the order of kPlaneOffsets.
constexpr unsigned kPlaneBitNumbers[4] = {3, 0, 1, 2};
static_assert(kPlaneColorBits[0] == 1u << kPlaneBitNumbers[0] &&
              kPlaneColorBits[1] == 1u << kPlaneBitNumbers[1] &&
              kPlaneColorBits[2] == 1u << kPlaneBitNumbers[2] &&
              kPlaneColorBits[3] == 1u << kPlaneBitNumbers[3]);

// The plane bytes at `at` (in the first plane's layout) from the colours of their eight columns.
inline void pack_byte(const uint8_t* colors, uint8_t* at, uint8_t mask) {
  uint64_t eight;
  std::memcpy(&eight, colors, sizeof eight);
  // Column k in byte k counted from the lowest, as plane_byte takes it.
  if constexpr (std::endian::native == std::endian::big) eight = __builtin_bswap64(eight);
  for (int plane = 0; plane < 4; ++plane) {
    uint8_t* const byte = at + kPlaneOffsets[plane];
    const uint8_t bits = plane_byte(eight, kPlaneBitNumbers[plane]);
    if (mask == 0xFF) {
      *byte = bits;
    } else {
      write_masked(byte, bits, mask);
    }
  }
}

// The columns `from` to `end` - 1 of the byte's eight, whose colours start at `colors`: the
// byte's other columns are not read, and keep their pixels.
inline void pack_part_byte(const uint8_t* colors, uint8_t* at, unsigned from, unsigned end) {
  uint8_t eight[8] = {};
  std::memcpy(eight + from, colors, end - from);
  pack_byte(eight, at, span_mask(from, end));
}

// Whole bytes of the planes, one at a time.
void pack_whole_bytes_scalar(const uint8_t* colors, uint8_t* row_bytes, unsigned first_byte,
                             unsigned end_byte) {
  for (unsigned b = first_byte; b < end_byte; ++b) pack_byte(colors + 8 * b, row_bytes + b, 0xFF);
}

#if defined(__SSE2__)

// Colour bit `kBit` of pixels already put in reverse order within each group of eight, moved
// to each byte's top bit and gathered: bit 7 of each mask byte is then the group's leftmost
// pixel, as the planes hold it. Sixteen pixels give two plane bytes.
template <int kBit>
inline void store_plane_bytes(__m128i reversed, uint8_t* bytes) {
  // x86 is little-endian: the first group's byte is the mask's low byte.
  const uint16_t bits =
      static_cast<uint16_t>(_mm_movemask_epi8(_mm_slli_epi16(reversed, 7 - kBit)));
  std::memcpy(bytes, &bits, sizeof bits);
}

// Whole bytes of the planes, sixteen pixels at a time, the rest one at a time.
void pack_whole_bytes_sse2(const uint8_t* colors, uint8_t* row_bytes, unsigned first_byte,
                           unsigned end_byte) {
  static_assert(kPlaneBitNumbers[0] == 3 && kPlaneBitNumbers[1] == 0 && kPlaneBitNumbers[2] == 1 &&
                kPlaneBitNumbers[3] == 2);
  unsigned b = first_byte;
  for (; b + 2 <= end_byte; b += 2) {
    __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colors + 8 * b));
    // Reverse each group of eight: its four words, then the two bytes within each word.
    pixels = _mm_shufflehi_epi16(_mm_shufflelo_epi16(pixels, _MM_SHUFFLE(0, 1, 2, 3)),
                                 _MM_SHUFFLE(0, 1, 2, 3));
    pixels = _mm_or_si128(_mm_slli_epi16(pixels, 8), _mm_srli_epi16(pixels, 8));
    store_plane_bytes<3>(pixels, row_bytes + kPlaneOffsets[0] + b);
    store_plane_bytes<0>(pixels, row_bytes + kPlaneOffsets[1] + b);
    store_plane_bytes<1>(pixels, row_bytes + kPlaneOffsets[2] + b);
    store_plane_bytes<2>(pixels, row_bytes + kPlaneOffsets[3] + b);
  }
  pack_whole_bytes_scalar(colors, row_bytes, b, end_byte);
}

template <int kBit>
__attribute__((target("avx2"))) inline void store_plane_bytes_avx2(__m256i reversed,
                                                                   uint8_t* bytes) {
  const uint32_t bits =
      static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_slli_epi16(reversed, 7 - kBit)));
  std::memcpy(bytes, &bits, sizeof bits);
}

// Plane bytes b to b + 3: thirty-two pixels.
__attribute__((target("avx2"))) inline void pack_32_avx2(const uint8_t* colors, uint8_t* row_bytes,
                                                         unsigned b) {
  // Each group of eight pixels in reverse order, within each 128-bit lane.
  const __m256i reverse_groups =
      _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0,
                       15, 14, 13, 12, 11, 10, 9, 8);
  const __m256i pixels = _mm256_shuffle_epi8(
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(colors + 8 * b)), reverse_groups);
  store_plane_bytes_avx2<3>(pixels, row_bytes + kPlaneOffsets[0] + b);
  store_plane_bytes_avx2<0>(pixels, row_bytes + kPlaneOffsets[1] + b);
  store_plane_bytes_avx2<1>(pixels, row_bytes + kPlaneOffsets[2] + b);
  store_plane_bytes_avx2<2>(pixels, row_bytes + kPlaneOffsets[3] + b);
}

// Whole bytes of the planes, thirty-two pixels at a time, the rest as the SSE2 packing does.
__attribute__((target("avx2"))) void pack_whole_bytes_avx2(const uint8_t* colors,
                                                           uint8_t* row_bytes, unsigned first_byte,
                                                           unsigned end_byte) {
  unsigned b = first_byte;
  // Two at a time, so that the loop's own work is spread over 64 pixels.
  for (; b + 8 <= end_byte; b += 8) {
    pack_32_avx2(colors, row_bytes, b);
    pack_32_avx2(colors, row_bytes, b + 4);
  }
  if (b + 4 <= end_byte) {
    pack_32_avx2(colors, row_bytes, b);
    b += 4;
  }
  if (b < end_byte) pack_whole_bytes_sse2(colors, row_bytes, b, end_byte);
}

#endif

void pack_whole_bytes(const uint8_t* colors, uint8_t* row_bytes, unsigned first_byte,
                      unsigned end_byte) {
  switch (vector_level) {
#if defined(__SSE2__)
    // Packing 64 pixels at a time by AVX-512's byte tests was slower here than by AVX2's.
    case VectorLevel::kAvx512:
    case VectorLevel::kAvx2:
      pack_whole_bytes_avx2(colors, row_bytes, first_byte, end_byte);
      return;
    case VectorLevel::kSse2:
      pack_whole_bytes_sse2(colors, row_bytes, first_byte, end_byte);
      return;
#endif
    default:
      pack_whole_bytes_scalar(colors, row_bytes, first_byte, end_byte);
  }
}

}  // namespace

void Pack_Span(const uint8_t* colors, uint16_t row, uint16_t first, uint16_t last) {
  uint8_t* const row_bytes = video_memory.data() + (row & 1) * kOddRowBank + (row >> 1) * kRowBytes;
  const unsigned first_byte = first >> 3;
  const unsigned last_byte = (last - 1u) >> 3;
  if (first_byte == last_byte) {
    pack_part_byte(colors, row_bytes + first_byte, first & 7u, ((last - 1u) & 7u) + 1);
    return;
  }
  // Bytes that the span covers whole, its ends included when they are whole, go many pixels
  // at a time.
  const unsigned whole_from = (first & 7u) == 0 ? first_byte : first_byte + 1;
  const unsigned whole_end = (last & 7u) == 0 ? last_byte + 1 : last_byte;
  if (whole_from != first_byte) {
    pack_part_byte(colors, row_bytes + first_byte, first & 7u, 8);
  }
  pack_whole_bytes(colors + (8 * whole_from - first), row_bytes + whole_from, 0,
                   whole_end - whole_from);
  if (whole_end == last_byte) {
    pack_part_byte(colors + (8 * last_byte - first), row_bytes + last_byte, 0, last & 7u);
  }
}
