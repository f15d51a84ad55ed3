#include "lzw/expander.h"

#include <gtest/gtest.h>

#include <random>

#include "gif/bytereader.h"
#include "gif/viewing.h"
#include "platform/files.h"
#include "support/capture.h"
#include "support/gifencoder.h"
#include "support/program.h"

namespace {

constexpr uint8_t kSentinel = 0xA5;  // the byte after the image's data

class Expander : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_program();
    reset_capture();
  }

  // Opens the bytes, with a sentinel after them, as the file the byte reader reads.
  void open_data(std::vector<uint8_t> data, bool sentinel = true) {
    if (sentinel) data.push_back(kSentinel);
    add_file("image", data);
    gif_file = file_open("image", 0);
  }

  // Decodes and checks that exactly the image's bytes were read.
  int16_t expand(std::vector<uint8_t> data) {
    open_data(std::move(data));
    return Expand_Data();
  }

  // The sentinel is still there to read, so nothing after the image's data was taken.
  void expect_all_read_and_no_more() {
    EXPECT_EQ(Get_Code(), kSentinel);
    EXPECT_EQ(Get_Code(), kNoByte);
  }
};

TEST_F(Expander, InitCodesDerivesTheParameters) {
  Init_Codes(2);
  EXPECT_EQ(Code_Size, 3);
  EXPECT_EQ(Clear_Code, 4);
  EXPECT_EQ(End_Code, 5);
  EXPECT_EQ(First_Free, 6);
  EXPECT_EQ(Next_Free, 6);
  EXPECT_EQ(Size_Limit, 8);
  Init_Codes(8);
  EXPECT_EQ(Code_Size, 9);
  EXPECT_EQ(Clear_Code, 256);
  EXPECT_EQ(End_Code, 257);
  EXPECT_EQ(First_Free, 258);
  EXPECT_EQ(Size_Limit, 512);
}

TEST_F(Expander, CodesArePackedLowBitFirstAcrossBytes) {
  // 0x02                              a sub-block of 2 bytes (the code size is set by Init_Codes)
  // 0x44 0x01 = 0b0000_0001_0100_0100 (first byte lowest)
  //             0b...._...._...._.100 code 4: clear
  //             0b...._...._..00_0... code 0: pixel value 0
  //             0b...._...1_01.._.... code 5: end of information
  // 0x00                              block terminator
  open_data({2, 0x44, 0x01, 0});
  Init_Codes(2);
  Start_Codes();
  EXPECT_EQ(Next_Code(), 4);
  EXPECT_EQ(Next_Code(), 0);
  EXPECT_EQ(Next_Code(), 5);
}

TEST_F(Expander, WindowRefillsWhenACodeStartsAtByte61) {
  std::vector<uint8_t> data(255);
  for (int i = 0; i < 255; ++i) data[i] = static_cast<uint8_t>(i);
  open_data(sub_blocks(data, {255}));
  Init_Codes(7);  // 8-bit codes, and no entries are made here, so code i is data byte i
  Start_Codes();
  EXPECT_EQ(Next_Code(), 0);
  EXPECT_EQ(buf_index, 1 + 64) << "the count byte and the first 64 data bytes";
  for (int i = 1; i <= 60; ++i) ASSERT_EQ(Next_Code(), i);
  EXPECT_EQ(buf_index, 1 + 64);
  EXPECT_EQ(Next_Code(), 61) << "bytes 61 to 63 moved to the front";
  EXPECT_EQ(buf_index, 1 + 64 + 61);
  EXPECT_EQ(Bit_Offset, 8);
  for (int i = 62; i < 255; ++i) ASSERT_EQ(Next_Code(), i);
}

TEST_F(Expander, CodesRunOnAcrossOneByteSubBlocks) {
  std::vector<uint8_t> data(40);
  for (int i = 0; i < 40; ++i) data[i] = static_cast<uint8_t>(i * 11);
  open_data(sub_blocks(data, {1}));
  Init_Codes(3);  // 4-bit codes: two per byte
  Start_Codes();
  for (int i = 0; i < 40; ++i) {
    ASSERT_EQ(Next_Code(), data[i] & 0x0F) << i;
    ASSERT_EQ(Next_Code(), data[i] >> 4) << i;
  }
}

TEST_F(Expander, ReadErrorInsideTheDataEndsTheImage) {
  const std::vector<uint8_t> data = lzw_image_data(std::vector<uint8_t>(500, 3), {.root_size = 2});
  add_file("image", data, data.size() / 2);
  gif_file = file_open("image", 0);
  EXPECT_EQ(Expand_Data(), kNoMoreCodes);
}

struct StreamCase {
  const char* name;
  std::vector<uint8_t> data;
  int16_t result;
  std::vector<uint16_t> indexes;
  bool reads_exactly_the_data;
};

void PrintTo(const StreamCase& c, std::ostream* os) {
  *os << c.name;
}

class ShortStreams : public Expander, public ::testing::WithParamInterface<StreamCase> {};

TEST_P(ShortStreams, DecodeToTheirIndexes) {
  const StreamCase& c = GetParam();
  EXPECT_EQ(expand(c.data), c.result);
  EXPECT_EQ(put_codes, c.indexes);
  if (c.reads_exactly_the_data) expect_all_read_and_no_more();
}

// Codes as (value, width in bits).
std::vector<uint8_t> codes(int root, std::vector<std::pair<int, int>> list, bool end = true) {
  return code_stream_data(root, list, {255}, end);
}

std::vector<uint8_t> end_code_at_byte_61() {
  std::vector<std::pair<int, int>> list{{128, 8}};
  for (int i = 0; i < 60; ++i) list.push_back({i, 8});
  list.push_back({129, 8});
  return codes(7, list);  // 62 data bytes: the first refill reads them and the terminator
}

std::vector<uint8_t> end_code_after_a_full_window() {
  std::vector<std::pair<int, int>> list{{128, 8}};
  for (int i = 0; i < 62; ++i) list.push_back({i, 8});
  list.push_back({129, 8});
  return codes(7, list);  // 64 data bytes: the terminator is read by the refill for byte 61
}

std::vector<uint16_t> counting_to(int n) {
  std::vector<uint16_t> v;
  for (int i = 0; i < n; ++i) v.push_back(static_cast<uint16_t>(i));
  return v;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ShortStreams,
    ::testing::Values(
        // 0x02                              minimum code size 2: codes start 3 bits wide
        // 0x02                              a sub-block of 2 bytes
        // 0x44 0x01 = 0b0000_0001_0100_0100 (first byte lowest)
        //             0b...._...._...._.100 code 4: clear
        //             0b...._...._..00_0... code 0: pixel value 0
        //             0b...._...1_01.._.... code 5: end of information
        // 0x00                              block terminator
        StreamCase{"ClearZeroEnd", {2, 2, 0x44, 0x01, 0}, kImageEnded, {0}, true},
        // 0x02                              minimum code size 2: codes start 3 bits wide
        // 0x02                              a sub-block of 2 bytes
        // 0x8C 0x5D = 0b0101_1101_1000_1100 (first byte lowest)
        //             0b...._...._...._.100 code 4: clear
        //             0b...._...._..00_1... code 1: pixel value 1
        //             0b...._...1_10.._.... code 6, not yet made: 1 and its first pixel, 1 1
        //             0b...._110._...._.... code 6 again: 1 1; entry 7 makes codes 4 bits wide
        //             0b0101_...._...._.... code 5, now 4 bits wide: end of information
        // 0x00                              block terminator
        StreamCase{"RepeatedStringNotYetInTable",
                   {2, 2, 0x8C, 0x5D, 0},
                   kImageEnded,
                   {1, 1, 1, 1, 1},
                   true},
        // 0x02                              minimum code size 2: codes start 3 bits wide
        // 0x01                              a sub-block of 1 byte
        // 0x05      = 0b0000_0101
        //             0b...._.101           code 5: end of information; bits 3 to 7 unused
        // 0x00                              block terminator
        StreamCase{"EndCodeFirst", {2, 1, 0x05, 0}, kImageEnded, {}, true},
        // 0x02                              minimum code size 2: codes start 3 bits wide
        // 0x01                              a sub-block of 1 byte
        // 0x2C      = 0b0010_1100
        //             0b...._.100           code 4: clear
        //             0b..10_1...           code 5: end of information; bits 6 and 7 unused
        // 0x00                              block terminator
        StreamCase{"ClearThenEnd", {2, 1, 0x2C, 0}, kImageEnded, {}, true},
        StreamCase{
            "DoubleClear", codes(2, {{4, 3}, {4, 3}, {1, 3}, {5, 3}}), kImageEnded, {1}, true},
        StreamCase{"CodeSize9StartsWith10BitCodes",
                   codes(9, {{512, 10}, {300, 10}, {513, 10}}),
                   kImageEnded,
                   {300},
                   true},
        StreamCase{"EndCodeInMovedBytesAfterTerminator", end_code_at_byte_61(), kImageEnded,
                   counting_to(60), true},
        StreamCase{"TerminatorReadByTheLastRefill", end_code_after_a_full_window(), kImageEnded,
                   counting_to(62), true},
        // The minimum code size (1, 10, 0, 255) is refused before the sub-block of 1 byte
        // (0x01 0x00) and its terminator (0x00) are read.
        StreamCase{"CodeSize1", {1, 1, 0, 0}, kBadCodeSize, {}, false},
        StreamCase{"CodeSize10", {10, 1, 0, 0}, kBadCodeSize, {}, false},
        StreamCase{"CodeSize0", {0, 1, 0, 0}, kBadCodeSize, {}, false},
        StreamCase{"CodeSize255", {255, 1, 0, 0}, kBadCodeSize, {}, false},
        // Damaged data, decoded by the rules in expander.cpp.
        StreamCase{"NoLeadingClearDecodesAsAfterOne",
                   codes(2, {{1, 3}, {6, 3}, {5, 3}}),
                   kImageEnded,
                   {1, 1, 1},
                   true},
        StreamCase{"CodeAboveNextFreeIsDropped",
                   codes(2, {{4, 3}, {1, 3}, {7, 3}, {2, 3}, {5, 3}}),
                   kImageEnded,
                   {1, 2},
                   true},
        StreamCase{"NonRootFirstCodeIsDropped",
                   codes(2, {{4, 3}, {6, 3}, {2, 3}, {2, 3}, {5, 3}}),
                   kImageEnded,
                   {2, 2},
                   true},
        // Codes that run out at the block terminator end the image there, which the walker
        // tells from a file that ends.
        StreamCase{"CodesRunningPastTheDataEndTheImage",
                   codes(7, {{128, 8}, {1, 8}, {1, 8}}),
                   kEndedAtTerminator,
                   {1, 1},
                   true},
        // 0x02 minimum code size 2, then 0x00 the block terminator: no codes at all
        StreamCase{"EmptyData", {2, 0}, kEndedAtTerminator, {}, true},
        StreamCase{"NoTerminatorAtEndOfFile",
                   codes(2, {{4, 3}, {1, 3}}, false),
                   kNoMoreCodes,
                   {},
                   false}));

TEST_F(Expander, FileEndingAtTheCodeSizeByte) {
  open_data({}, false);
  EXPECT_EQ(Expand_Data(), kNoMoreCodes);
  EXPECT_TRUE(put_codes.empty());
}

TEST_F(Expander, PutCodeAskingToStopEndsTheImageWithItsValue) {
  put_code_stop_after = 3;
  put_code_stop_value = 7;
  EXPECT_EQ(expand(lzw_image_data(std::vector<uint8_t>(100, 2), {.root_size = 2})), 7);
  EXPECT_EQ(put_codes.size(), 3u);
}

// Widths follow the decoder: one entry per code after the first, growing up to 12 bits.
std::vector<std::pair<int, int>> root_codes_without_clearing(int count) {
  std::vector<std::pair<int, int>> list{{256, 9}};
  int next_free = 258, width = 9;
  for (int i = 0; i < count; ++i) {
    list.push_back({i % 256, width});
    if (i > 0 && next_free < 4096) {
      ++next_free;
      if (next_free >= (1 << width) && width < 12) ++width;
    }
  }
  list.push_back({257, width});
  return list;
}

TEST_F(Expander, FullTableDecodesFurtherCodesWithoutNewEntries) {
  const int count = 4096 - 258 + 1 + 300;  // 300 codes after the table is full
  EXPECT_EQ(expand(code_stream_data(8, root_codes_without_clearing(count))), kImageEnded);
  EXPECT_EQ(put_codes.size(), static_cast<std::size_t>(count));
  EXPECT_EQ(put_codes.back(), (count - 1) % 256);
  EXPECT_EQ(Next_Free, 4096);
  EXPECT_EQ(Code_Size, 12);
}

struct RoundTrip {
  const char* name;
  int width, height;
  int root_size;
  std::vector<int> sub_blocks;
  int clear_every;
  int colors;  // distinct values, drawn at random; 1 gives a flat picture
};

void PrintTo(const RoundTrip& c, std::ostream* os) {
  *os << c.name;
}

class EncoderRoundTrips : public Expander, public ::testing::WithParamInterface<RoundTrip> {};

TEST_P(EncoderRoundTrips, GiveBackEveryIndex) {
  const RoundTrip& c = GetParam();
  std::mt19937 random(1234);
  std::vector<uint8_t> pixels(static_cast<std::size_t>(c.width) * c.height);
  for (uint8_t& p : pixels) p = static_cast<uint8_t>(random() % c.colors);
  const LzwOptions options{.root_size = c.root_size,
                           .sub_block_sizes = c.sub_blocks,
                           .clear_every_codes = c.clear_every};
  EXPECT_EQ(expand(lzw_image_data(pixels, options)), kImageEnded);
  ASSERT_EQ(put_codes.size(), pixels.size());
  EXPECT_TRUE(std::equal(put_codes.begin(), put_codes.end(), pixels.begin()));
  expect_all_read_and_no_more();
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, EncoderRoundTrips,
    ::testing::Values(RoundTrip{"TwoColours", 64, 64, 2, {255}, 0, 2},
                      RoundTrip{"OneByteSubBlocks", 50, 50, 4, {1}, 0, 16},
                      RoundTrip{"MixedSubBlocks", 100, 100, 8, {7, 200, 64, 255}, 0, 256},
                      RoundTrip{"FillsTheTableManyTimes", 640, 480, 8, {255}, 0, 256},
                      RoundTrip{"EarlyClearCodes", 300, 100, 6, {255}, 37, 64},
                      RoundTrip{"LongStringsOfOneColour", 3000, 1000, 2, {255}, 0, 1},
                      RoundTrip{"LowEntropy", 700, 300, 3, {254}, 0, 3}));

}  // namespace
