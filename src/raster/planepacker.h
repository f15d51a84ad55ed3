// The plane packer of the run path: a staged span of a screen row, one colour byte per
// screen pixel, written into the four planes eight pixels at a time.
#pragma once

#include <cstdint>

// Writes the colours of columns first to last - 1 of a staged screen row into the planes of
// screen row `row` (0..199), as putpixel would pixel by pixel: the other pixels of the bytes at
// the span's two ends keep their values. `colors` is indexed by column and holds 640 bytes;
// first < last <= 640.
void Pack_Span(const uint8_t* colors, uint16_t row, uint16_t first, uint16_t last);

// How whole plane bytes are packed: eight pixels at a time with multiplications, sixteen with
// SSE2, or thirty-two with AVX2. All give the same bytes; the widest that the machine has is
// chosen at start-up, and tests compare the others with it.
enum class PlanePacking { kScalar, kSse2, kAvx2 };
extern PlanePacking plane_packing;
bool plane_packing_available(PlanePacking packing);
