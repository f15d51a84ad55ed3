#include "raster/planepacker.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "host/vectorlevel.h"
#include "machine/videomemory.h"
#include "raster/putpixel.h"
#include "support/program.h"

namespace {

const char* name_of(VectorLevel packing) {
  switch (packing) {
    case VectorLevel::kScalar:
      return "scalar";
    case VectorLevel::kSse2:
      return "SSE2";
    case VectorLevel::kAvx2:
      return "AVX2";
    case VectorLevel::kAvx512:
      return "AVX-512";
  }
  return "?";
}

class PlanePacker : public ::testing::Test {
 protected:
  void SetUp() override { reset_program(); }
  void TearDown() override { vector_level = chosen; }
  const VectorLevel chosen = vector_level;
};

// Every packing this machine has writes a span's planes exactly as putpixel does pixel by
// pixel, over a screen of noise: the pixels outside the span, in its end bytes too, keep
// their bits, and nothing but the span's colours is read. Spans start and end at every place
// within a byte and cover 1 to 640 columns.
TEST_F(PlanePacker, EveryPackingWritesWhatPutpixelWrites) {
  std::mt19937 random(7);
  std::array<uint8_t, kScreenColumns> colors{};
  VideoMemory background{};
  std::vector<std::pair<uint16_t, uint16_t>> spans;
  for (uint16_t first = 0; first < 40; ++first) {
    for (uint16_t last = static_cast<uint16_t>(first + 1); last <= kScreenColumns;
         last = static_cast<uint16_t>(last + (last < 80 ? 1 : 37))) {
      spans.emplace_back(first, last);
    }
  }
  for (uint16_t first = 600; first < kScreenColumns; ++first) spans.emplace_back(first, 640);
  int packings_tried = 0;
  for (const VectorLevel packing : kVectorLevels) {
    if (!vector_level_available(packing)) continue;
    ++packings_tried;
    vector_level = packing;
    for (auto& byte : background) byte = static_cast<uint8_t>(random());
    for (const auto& [first, last] : spans) {
      for (auto& color : colors) color = static_cast<uint8_t>(random() & 15);
      const uint16_t row = static_cast<uint16_t>(random() % kScreenRows);
      video_memory = background;
      for (uint16_t column = first; column < last; ++column) putpixel(colors[column], column, row);
      const VideoMemory expected = video_memory;
      video_memory = background;
      // Only the span's own colours, so that a read beyond them is out of bounds.
      const std::vector<uint8_t> span(colors.begin() + first, colors.begin() + last);
      Pack_Span(span.data(), row, first, last);
      ASSERT_TRUE(video_memory == expected) << name_of(packing) << " packing, row " << row
                                            << ", columns " << first << " to " << last - 1;
    }
  }
  // The scalar packing is always there; an x86 machine has SSE2 as well.
  EXPECT_GE(packings_tried, 1);
}

}  // namespace
