#include "raster/planepacker.h"

#include <array>
#include <bit>
#include <cstring>

#include "machine/videomemory.h"
#include "raster/putpixel.h"

#if defined(__SSE2__)
#include <emmintrin.h>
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

inline void pack_byte(const uint8_t* colors, uint8_t* row_bytes, unsigned byte_index,
                      uint8_t mask) {
  uint64_t eight;
  std::memcpy(&eight, colors + 8 * byte_index, sizeof eight);
  // Column k in byte k counted from the lowest, as plane_byte takes it.
  if constexpr (std::endian::native == std::endian::big) eight = __builtin_bswap64(eight);
  for (int plane = 0; plane < 4; ++plane) {
    uint8_t* const byte = row_bytes + kPlaneOffsets[plane] + byte_index;
    const uint8_t bits = plane_byte(eight, kPlaneBitNumbers[plane]);
    if (mask == 0xFF) {
      *byte = bits;
    } else {
      write_masked(byte, bits, mask);
    }
  }
}

#if defined(__SSE2__)

// Bit k to bit 7 - k: a byte mask gives the leftmost pixel in bit 0, the planes want it in bit 7.
constexpr std::array<uint8_t, 256> kReversedBits = [] {
  std::array<uint8_t, 256> reversed{};
  for (int value = 0; value < 256; ++value) {
    int r = 0;
    for (int bit = 0; bit < 8; ++bit) r |= ((value >> bit) & 1) << (7 - bit);
    reversed[value] = static_cast<uint8_t>(r);
  }
  return reversed;
}();

// Colour bit `kBit` of sixteen pixels moved to each byte's top bit and gathered, one byte of
// eight pixels after the other.
template <int kBit>
inline void store_plane_bytes(__m128i pixels, uint8_t* bytes) {
  const int bits = _mm_movemask_epi8(_mm_slli_epi16(pixels, 7 - kBit));
  bytes[0] = kReversedBits[bits & 0xFF];
  bytes[1] = kReversedBits[bits >> 8];
}

// Whole bytes of the planes, sixteen pixels at a time; returns the first byte not packed.
unsigned pack_whole_bytes(const uint8_t* colors, uint8_t* row_bytes, unsigned first_byte,
                          unsigned end_byte) {
  static_assert(kPlaneBitNumbers[0] == 3 && kPlaneBitNumbers[1] == 0 && kPlaneBitNumbers[2] == 1 &&
                kPlaneBitNumbers[3] == 2);
  unsigned b = first_byte;
  for (; b + 2 <= end_byte; b += 2) {
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colors + 8 * b));
    store_plane_bytes<3>(pixels, row_bytes + kPlaneOffsets[0] + b);
    store_plane_bytes<0>(pixels, row_bytes + kPlaneOffsets[1] + b);
    store_plane_bytes<1>(pixels, row_bytes + kPlaneOffsets[2] + b);
    store_plane_bytes<2>(pixels, row_bytes + kPlaneOffsets[3] + b);
  }
  return b;
}

#else

unsigned pack_whole_bytes(const uint8_t*, uint8_t*, unsigned first_byte, unsigned) {
  return first_byte;
}

#endif

}  // namespace

void Pack_Span(const uint8_t* colors, uint16_t row, uint16_t first, uint16_t last) {
  uint8_t* const row_bytes = video_memory.data() + (row & 1) * kOddRowBank + (row >> 1) * kRowBytes;
  const unsigned first_byte = first >> 3;
  const unsigned last_byte = (last - 1u) >> 3;
  if (first_byte == last_byte) {
    pack_byte(colors, row_bytes, first_byte, span_mask(first & 7u, ((last - 1u) & 7u) + 1));
    return;
  }
  // Bytes that the span covers whole, its ends included when they are whole, go sixteen
  // pixels at a time.
  const unsigned whole_from = (first & 7u) == 0 ? first_byte : first_byte + 1;
  const unsigned whole_end = (last & 7u) == 0 ? last_byte + 1 : last_byte;
  if (whole_from != first_byte) pack_byte(colors, row_bytes, first_byte, span_mask(first & 7u, 8));
  const unsigned packed = pack_whole_bytes(colors, row_bytes, whole_from, whole_end);
  for (unsigned b = packed; b < whole_end; ++b) pack_byte(colors, row_bytes, b, 0xFF);
  if (whole_end == last_byte) pack_byte(colors, row_bytes, last_byte, span_mask(0, last & 7u));
}
