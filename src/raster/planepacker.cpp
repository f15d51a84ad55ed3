#include "raster/planepacker.h"

#include <cstring>

#include "platform/video.h"
#include "raster/putpixel.h"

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

}  // namespace

void Pack_Span(const uint8_t* colors, uint16_t row, uint16_t first, uint16_t last) {
  uint8_t* const row_bytes =
      video_memory.data() + (row & 1) * kOddRowBank + (row >> 1) * kRowBytes;
  const unsigned first_byte = first >> 3;
  const unsigned last_byte = (last - 1u) >> 3;
  if (first_byte == last_byte) {
    pack_byte(colors, row_bytes, first_byte, span_mask(first & 7u, ((last - 1u) & 7u) + 1));
    return;
  }
  pack_byte(colors, row_bytes, first_byte, span_mask(first & 7u, 8));
  for (unsigned b = first_byte + 1; b < last_byte; ++b) pack_byte(colors, row_bytes, b, 0xFF);
  pack_byte(colors, row_bytes, last_byte, span_mask(0, ((last - 1u) & 7u) + 1));
}
