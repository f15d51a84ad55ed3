/*
 * Checks putpixel() by reading back video_memory, where each pixel owns one bit in each of four
 * planes. The parameterised test compares the whole memory for chosen pixels. The other two cover
 * columns that must be ignored and rows up to 65535, and they can share the fixture because they
 * never call GetParam(). SetUp() resets the program before every case.
 */
#include "raster/putpixel.h"

#include <gtest/gtest.h>

#include "machine/videomemory.h"
#include "support/program.h"

namespace {

struct PixelCase {
  uint16_t color, column, row;
  uint16_t byte_offset;  // in the plane at 0000h
  uint8_t mask;
};

void PrintTo(const PixelCase& c, std::ostream* os) {
  *os << "color " << c.color << " at " << c.column << "," << c.row;
}

class FrameBuffer : public ::testing::TestWithParam<PixelCase> {
 protected:
  void SetUp() override { reset_program(); }
};

// The intensity plane at 0000h, then blue, green and red.
constexpr uint16_t kPlanes[] = {0x0000, 0x4000, 0x8000, 0xC000};
constexpr uint8_t kPlaneBits[] = {8, 1, 2, 4};

TEST_P(FrameBuffer, SetsTheColoursBitInEachPlaneAndNothingElse) {
  const PixelCase& c = GetParam();
  // Over 0x00 only wrongly missing or extra set bits show, over 0xFF only uncleared ones. Colour 9
  // over 0xFF must leave 0xDF at 0x8000 + 0x25F1, as its green bit is 0.
  for (const uint8_t background : std::initializer_list<uint8_t>{0x00, 0xFF}) {
    video_memory.fill(background);
    putpixel(c.color, c.column, c.row);
    for (std::size_t offset = 0; offset < video_memory.size(); ++offset) {
      uint8_t expected = background;
      for (int plane = 0; plane < 4; ++plane) {
        if (offset != static_cast<std::size_t>(kPlanes[plane] + c.byte_offset)) continue;
        const bool set = (c.color & kPlaneBits[plane]) != 0;
        expected = static_cast<uint8_t>(set ? background | c.mask : background & ~c.mask);
      }
      ASSERT_EQ(video_memory[offset], expected) << "offset " << std::hex << offset;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Layout, FrameBuffer,
    ::testing::Values(PixelCase{15, 0, 0, 0x0000, 0x80}, PixelCase{8, 1, 0, 0x0000, 0x40},
                      PixelCase{1, 7, 1, 0x2000, 0x01}, PixelCase{2, 8, 2, 0x0051, 0x80},
                      PixelCase{4, 639, 199, 0x3F3F, 0x01}, PixelCase{9, 10, 639, 0x25F1, 0x20},
                      PixelCase{5, 0, 200, 0x0000, 0x80},    // row 200 is row 0
                      PixelCase{6, 3, 65535, 0x34F0, 0x10},  // row 135
                      PixelCase{0, 100, 100, 0x0FAC, 0x08},  // colour 0 clears every plane
                      PixelCase{31, 5, 3, 0x2050, 0x04}));   // only the low four bits count

TEST_F(FrameBuffer, ColumnsPastTheScreenAreNotDrawn) {
  for (const uint16_t column : std::initializer_list<uint16_t>{640, 641, 1000, 65535}) {
    // Rows 0 and 1 lie in different halves of a plane, at 0000h and 2000h.
    putpixel(15, column, 0);
    putpixel(15, column, 1);
  }
  for (uint8_t byte : video_memory) ASSERT_EQ(byte, 0);
}

TEST_F(FrameBuffer, EveryRowLandsOnItsRowModulo200) {
  // The counter is wider than a row, since a 16-bit one would wrap at 65535 and loop forever.
  for (uint32_t row = 0; row <= 65535; ++row) {
    uint32_t reduced = row;
    while (reduced >= 200) reduced -= 200;
    const std::size_t offset = (reduced % 2) * 0x2000 + (reduced / 2) * 80 + 1;
    // Rows 200 apart share this byte, so an earlier row's bit would otherwise hide a missing
    // write.
    video_memory[offset] = 0;
    putpixel(8, 8, static_cast<uint16_t>(row));
    ASSERT_EQ(video_memory[offset], 0x80) << "row " << row;
  }
}

}  // namespace
