#include "gif/gifreade.h"

#include <gtest/gtest.h>

#include <array>

#include "gif/bytereader.h"
#include "gif/viewing.h"
#include "platform/files.h"
#include "support/bytesource.h"
#include "support/memoryfiles.h"
#include "support/program.h"

namespace {

constexpr uint16_t kUntouched = 0xBEEF;
constexpr int16_t kUntouchedCount = 0x1234;

// 'G' 'I' 'F' '8' '7' 'a'  signature
// 0x80 0x02                screen width 0x0280 = 640, low byte first
// 0xC8 0x00                screen height 0x00C8 = 200
// flags                    0b1..._.... bit 7: a global map follows
//                          0b.111_.... bits 6-4: colour resolution less 1
//                          0b...._1... bit 3: reserved, read as the top bit of the next field
//                          0b...._.111 bits 2-0: bits per pixel less 1: a map of 2^bits entries
// 0x05                     background colour index 5
// 0x00                     aspect byte, 0: not given
// tail                     the map's entries, 3 bytes each, and what follows
std::vector<uint8_t> screen_desc(uint8_t flags, std::vector<uint8_t> tail = {}) {
  std::vector<uint8_t> bytes{'G', 'I', 'F', '8', '7', 'a', 0x80, 0x02, 0xC8, 0x00, flags, 5, 0};
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  return bytes;
}

// Entry i is red i & 0xFF, green i >> 8, blue 0x77: each entry tells where it was read from.
std::vector<uint8_t> map_bytes(int entries) {
  std::vector<uint8_t> bytes;
  for (int i = 0; i < entries; ++i) {
    bytes.insert(bytes.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), 0x77});
  }
  return bytes;
}

struct ScreenResult {
  int16_t result;
  uint16_t width = kUntouched, height = kUntouched, resolution = kUntouched,
           background = kUntouched;
  int16_t count = kUntouchedCount;
  // One entry beyond the capacity of 256, to catch a write past it.
  std::array<ColorMapEntry, 257> map{};
};

ScreenResult read_screen(std::vector<uint8_t> bytes) {
  set_array_source(std::move(bytes));
  ScreenResult r;
  r.map.fill(ColorMapEntry{1, 2, 3});
  r.result = ReadScreenDesc(array_source, &r.width, &r.height, &r.resolution, &r.background,
                            &r.count, r.map.data(), 256);
  return r;
}

struct ImageResult {
  int16_t result;
  uint16_t left = kUntouched, top = kUntouched, width = kUntouched, height = kUntouched,
           interlaced = kUntouched;
  int16_t count = kUntouchedCount;
  std::array<ColorMapEntry, 257> map{};
};

ImageResult read_image(std::vector<uint8_t> bytes) {
  set_array_source(std::move(bytes));
  ImageResult r;
  r.map.fill(ColorMapEntry{1, 2, 3});
  r.result = ReadImageDesc(array_source, &r.left, &r.top, &r.width, &r.height, &r.interlaced,
                           &r.count, r.map.data(), 256);
  return r;
}

// The descriptor after its separator ',', which the walker has read:
// 0x0A 0x00    left 10, low byte first
// 0x90 0x01    top 0x0190 = 400
// 0x03 0x00    width 3
// 0x02 0x01    height 0x0102 = 258
// flags        0b1..._.... bit 7: a local map follows
//              0b.1.._.... bit 6: interlaced
//              0b..11_1... bits 5-3: reserved; bit 3 read as the top bit of the next
//              0b...._.111 bits 2-0: bits per pixel less 1: a map of 2^bits entries
// tail         the map's entries, 3 bytes each, and what follows
std::vector<uint8_t> image_desc(uint8_t flags, std::vector<uint8_t> tail = {}) {
  std::vector<uint8_t> bytes{10, 0, 0x90, 0x01, 3, 0, 2, 1, flags};
  bytes.insert(bytes.end(), tail.begin(), tail.end());
  return bytes;
}

// Flags 0xF0 = 0b1_111_0_000: a map, colour resolution 8, 1 bit per pixel: 2 entries.
TEST(ScreenDescriptor, FieldsAreLittleEndianAndFlagsDecode) {
  const ScreenResult r = read_screen(screen_desc(0xF0, map_bytes(2)));
  EXPECT_EQ(r.result, kDescRead);
  EXPECT_EQ(r.width, 640);
  EXPECT_EQ(r.height, 200);
  EXPECT_EQ(r.resolution, 8);
  EXPECT_EQ(r.background, 5);
  EXPECT_EQ(r.count, 2);
  EXPECT_EQ(array_source_consumed(), 13u + 6u);
  EXPECT_EQ(r.map[1].red, 1);
  EXPECT_EQ(r.map[2].red, 1) << "entry 2 keeps what it held";
}

struct FlagsCase {
  uint8_t flags;
  int16_t count;
  uint16_t resolution;
  int map_entries_in_file;  // the bytes that the reader must consume after the record
};

class ScreenFlags : public ::testing::TestWithParam<FlagsCase> {};

TEST_P(ScreenFlags, GiveTheCountAndConsumeExactlyTheMap) {
  const FlagsCase& c = GetParam();
  std::vector<uint8_t> tail = map_bytes(c.map_entries_in_file);
  tail.push_back(',');
  const ScreenResult r = read_screen(screen_desc(c.flags, tail));
  EXPECT_EQ(r.result, kDescRead);
  EXPECT_EQ(r.count, c.count);
  EXPECT_EQ(r.resolution, c.resolution);
  EXPECT_EQ(array_source_consumed(), 13u + 3u * c.map_entries_in_file);
  EXPECT_EQ(array_source(), ',') << "the next byte is the one after the record";
  const int stored = std::min(c.map_entries_in_file, 256);
  if (stored > 0) {
    EXPECT_EQ(r.map[stored - 1].red, static_cast<uint8_t>(stored - 1));
  }
  EXPECT_EQ(r.map[256].red, 1) << "nothing beyond the capacity is written";
}

// Each flags byte as map, colour resolution less 1, bit 3, bits per pixel less 1 (bits 3-0):
// 0x00 = 0b0_000_0_000  no map
// 0x87 = 0b1_000_0_111  a map of 2^8 = 256 entries
// 0xF0 = 0b1_111_0_000  a map of 2^1 = 2 entries, colour resolution 8
// 0x07 = 0b0_000_0_111  8 bits per pixel but no map
// 0x88 = 0b1_000_1_000  bit 3 set: 2^9 = 512 entries
// 0x8D = 0b1_000_1_101  2^14 = 16384 entries
// 0x8E = 0b1_000_1_110  2^15, which is -32768 in 16 bits: nothing is read
// 0x8F = 0b1_000_1_111  2^16, which is 0 in 16 bits: nothing is read
INSTANTIATE_TEST_SUITE_P(Flags, ScreenFlags,
                         ::testing::Values(FlagsCase{0x00, 0, 1, 0},  // no map
                                           FlagsCase{0x87, 256, 1, 256}, FlagsCase{0xF0, 2, 8, 2},
                                           FlagsCase{0x07, 0, 1, 0},  // size bits, no map
                                           FlagsCase{0x88, 512, 1, 512},
                                           FlagsCase{0x8D, 16384, 1, 16384},
                                           FlagsCase{0x8E, -32768, 1, 0},
                                           FlagsCase{0x8F, 0, 1, 0}));

// Flags 0x80 = 0b1_000_0_000: a map of 2 entries.
TEST(ScreenDescriptor, WrongSignaturesWriteNothingAndConsume13Bytes) {
  for (const char* signature : {"GIF89a", "GIF87b", "gif87a", "GIF87A"}) {
    std::vector<uint8_t> bytes = screen_desc(0x80, map_bytes(2));
    std::copy(signature, signature + 6, bytes.begin());
    const ScreenResult r = read_screen(bytes);
    EXPECT_EQ(r.result, kDescFailed) << signature;
    EXPECT_EQ(r.width, kUntouched);
    EXPECT_EQ(r.count, kUntouchedCount);
    EXPECT_EQ(array_source_consumed(), 13u);
  }
}

TEST(ScreenDescriptor, Gif89aIsTakenAsGif87aOnlyWhenAccepted) {
  Gif89aAccepted = true;
  for (const char* signature : {"GIF89a", "GIF87a", "GIF89b", "gif89a", "GIF88a"}) {
    std::vector<uint8_t> bytes = screen_desc(0x80, map_bytes(2));
    std::copy(signature, signature + 6, bytes.begin());
    const ScreenResult r = read_screen(bytes);
    const bool accepted = std::string(signature) == "GIF89a" || std::string(signature) == "GIF87a";
    EXPECT_EQ(r.result, accepted ? kDescRead : kDescFailed) << signature;
    EXPECT_EQ(r.count, accepted ? 2 : kUntouchedCount) << signature;
    EXPECT_EQ(Gif89aSignatureRead, std::string(signature) == "GIF89a") << signature;
    EXPECT_EQ(array_source_consumed(), accepted ? 19u : 13u) << signature;
  }
  Gif89aAccepted = false;
}

// The same flags bytes in a GIF89a file and in a GIF87a file, where the GIF89a sort flags
// (bit 3 of the screen flags, bit 5 of the image flags) and the reserved image bits 4 and 3
// leave the map's size to the low three bits:
// 0xFB = 0b1_111_1_011  screen: sorted, 2^4 = 16 entries; GIF87a: bit 3 counted, 2^12 entries
// 0xF3 = 0b1_111_0_011  screen: 16 entries in both
// 0xA3 = 0b1_0_1_00_011 image: sorted, 16 entries in both (bit 5 is reserved in GIF87a)
// 0x9B = 0b1_0_0_11_011 image: reserved bits 4 and 3; GIF87a: bit 3 counted, 2^12 entries
struct SizeCase {
  const char* signature;
  bool image;
  uint8_t flags;
  int16_t count;
};

class MapSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(MapSize, Gif89aSortFlagKeepsThreeBitMapSize) {
  const SizeCase& c = GetParam();
  Gif89aAccepted = true;
  std::vector<uint8_t> header = screen_desc(0x00);
  std::copy(c.signature, c.signature + 6, header.begin());
  const ScreenResult screen = read_screen(header);
  ASSERT_EQ(screen.result, kDescRead);
  std::vector<uint8_t> tail = map_bytes(c.count);
  tail.push_back(',');
  if (c.image) {
    const ImageResult r = read_image(image_desc(c.flags, tail));
    EXPECT_EQ(r.result, kDescRead);
    EXPECT_EQ(r.count, c.count);
    EXPECT_EQ(array_source_consumed(), 9u + 3u * c.count);
  } else {
    header = screen_desc(c.flags, tail);
    std::copy(c.signature, c.signature + 6, header.begin());
    const ScreenResult r = read_screen(header);
    EXPECT_EQ(r.result, kDescRead);
    EXPECT_EQ(r.count, c.count);
    EXPECT_EQ(r.resolution, 8);
    EXPECT_EQ(array_source_consumed(), 13u + 3u * c.count);
  }
  EXPECT_EQ(array_source(), ',') << "the next byte is the one after the map";
  reset_descriptor_readers();
}

INSTANTIATE_TEST_SUITE_P(
    Flags, MapSize,
    ::testing::Values(SizeCase{"GIF89a", false, 0xFB, 16}, SizeCase{"GIF87a", false, 0xFB, 4096},
                      SizeCase{"GIF89a", false, 0xF3, 16}, SizeCase{"GIF87a", false, 0xF3, 16},
                      SizeCase{"GIF89a", true, 0xA3, 16}, SizeCase{"GIF87a", true, 0xA3, 16},
                      SizeCase{"GIF89a", true, 0x9B, 16}, SizeCase{"GIF87a", true, 0x9B, 4096}));

// Flags 0x81 = 0b1_000_0_001: a map of 4 entries.
TEST(ScreenDescriptor, CutAtEveryOffset) {
  const std::vector<uint8_t> whole = screen_desc(0x81, map_bytes(4));
  for (std::size_t length = 0; length < whole.size(); ++length) {
    const ScreenResult r = read_screen(std::vector<uint8_t>(whole.begin(), whole.begin() + length));
    EXPECT_EQ(r.result, kDescFailed) << length;
    if (length < 13) {
      EXPECT_EQ(r.width, kUntouched) << "nothing stored before the record is in";
      EXPECT_EQ(r.count, kUntouchedCount);
    } else {
      EXPECT_EQ(r.count, 4) << "the count as computed, not as read";
      const std::size_t complete = (length - 13) / 3;
      for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(r.map[i].blue, i < complete ? 0x77 : 3) << length << " entry " << i;
      }
    }
  }
}

// Flags 0x87 = 0b1_000_0_111: a map of 256 entries.
TEST(ScreenDescriptor, MapCutShortAfter100Entries) {
  const ScreenResult r = read_screen(screen_desc(0x87, map_bytes(100)));
  EXPECT_EQ(r.result, kDescFailed);
  EXPECT_EQ(r.count, 256);
  EXPECT_EQ(r.map[99].red, 99);
  EXPECT_EQ(r.map[99].blue, 0x77);
  EXPECT_EQ(r.map[100].blue, 3);
}

// Flags as local map, interlaced, bits 5-3, bits per pixel less 1 (bits 3-0):
// 0x40 = 0b0_1_000_000  interlaced, no map; 0x02 after it is not read
// 0xC2 = 0b1_1_000_010  interlaced, a map of 2^3 = 8 entries
// 0xB8 = 0b1_0_111_000  bits 5 and 4 ignored, bit 3 counted: a map of 2^9 = 512 entries
TEST(ImageDescriptor, FieldsAndFlags) {
  ImageResult r = read_image(image_desc(0x40, {0x02}));
  EXPECT_EQ(r.result, kDescRead);
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 400);
  EXPECT_EQ(r.width, 3);
  EXPECT_EQ(r.height, 258);
  EXPECT_EQ(r.interlaced, 1);
  EXPECT_EQ(r.count, 0);
  EXPECT_EQ(array_source_consumed(), 9u);

  r = read_image(image_desc(0xC2, map_bytes(8)));
  EXPECT_EQ(r.result, kDescRead);
  EXPECT_EQ(r.interlaced, 1);
  EXPECT_EQ(r.count, 8);
  EXPECT_EQ(r.map[7].red, 7);
  EXPECT_EQ(array_source_consumed(), 9u + 24u);

  r = read_image(image_desc(0xB8, map_bytes(512)));  // reserved bits 5..4 ignored, bit 3 set
  EXPECT_EQ(r.interlaced, 0);
  EXPECT_EQ(r.count, 512);
  EXPECT_EQ(array_source_consumed(), 9u + 1536u);
  EXPECT_EQ(r.map[255].red, 255);
  EXPECT_EQ(r.map[256].red, 1);
}

// Flags 0x81 = 0b1_0_000_001: a map of 4 entries.
TEST(ImageDescriptor, CutAtEveryOffset) {
  const std::vector<uint8_t> whole = image_desc(0x81, map_bytes(4));
  for (std::size_t length = 0; length < whole.size(); ++length) {
    const ImageResult r = read_image(std::vector<uint8_t>(whole.begin(), whole.begin() + length));
    EXPECT_EQ(r.result, kDescFailed) << length;
    EXPECT_EQ(r.left == kUntouched, length < 9) << length;
  }
}

// The byte reader hands the map over many bytes at a time: the same entries, result and
// position in the file as byte by byte, wherever the reader's buffer of 4,096 bytes ends and
// wherever the file ends or a read fails.
TEST(ScreenDescriptor, MapFromTheByteReaderAsByteByByte) {
  // Flags 0x87: 256 entries; 0x88: 512 (GIF87a's reserved bit), half of them beyond the capacity.
  for (const uint8_t flags : {uint8_t{0x87}, uint8_t{0x88}}) {
    const int entries = flags == 0x87 ? 256 : 512;
    std::vector<uint8_t> descriptor = screen_desc(flags, map_bytes(entries));
    descriptor.push_back(0x2C);  // what follows the map
    for (const std::size_t before : {0, 1, 2, 3000, 4096 - 13 - 3 * 100 - 1, 4096 - 13 - 1,
                                     4096 - 13, 4096 - 12, 4095, 4096, 4097}) {
      std::vector<uint8_t> file(before, 0xEE);
      file.insert(file.end(), descriptor.begin(), descriptor.end());
      // The whole file, then files cut or failing a read within the record and the map.
      for (const std::size_t end :
           {file.size(), before + 5, before + 13, before + 14, before + 13 + 3 * 50 + 2,
            before + 13 + 3 * 200, file.size() - 2}) {
        for (const bool failing : {false, true}) {
          SCOPED_TRACE(testing::Message()
                       << "flags " << int{flags} << ", " << before << " bytes before, ending at "
                       << end << (failing ? " by a failed read" : ""));
          reset_program();
          const std::vector<uint8_t> kept(file.begin(), file.begin() + static_cast<long>(end));
          add_file("f", failing ? file : kept, failing ? end : kNeverFails);
          gif_file = file_open("f", 0);
          for (std::size_t i = 0; i < before; ++i) ASSERT_EQ(Get_Code(), 0xEE);
          ScreenResult got;
          got.map.fill(ColorMapEntry{1, 2, 3});
          got.result = ReadScreenDesc(Get_Code, &got.width, &got.height, &got.resolution,
                                      &got.background, &got.count, got.map.data(), 256);
          const int16_t next = Get_Code();

          const ScreenResult want = read_screen(
              std::vector<uint8_t>(kept.begin() + static_cast<long>(before), kept.end()));
          EXPECT_EQ(got.result, want.result);
          EXPECT_EQ(got.count, want.count);
          for (std::size_t k = 0; k < got.map.size(); ++k) {
            ASSERT_EQ(got.map[k].red, want.map[k].red) << "entry " << k;
            ASSERT_EQ(got.map[k].green, want.map[k].green) << "entry " << k;
            ASSERT_EQ(got.map[k].blue, want.map[k].blue) << "entry " << k;
          }
          if (want.result == kDescRead) {
            EXPECT_EQ(next, 0x2C) << "the byte after the map";
          }
        }
      }
    }
  }
}

}  // namespace
