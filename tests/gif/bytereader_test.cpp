#include "gif/bytereader.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "gif/viewing.h"
#include "host/problems.h"
#include "platform/files.h"
#include "support/memoryfiles.h"
#include "support/program.h"
#include "support/recording.h"

namespace {

std::vector<uint8_t> counting_bytes(std::size_t size) {
  std::vector<uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 256);
  return bytes;
}

class ByteReader : public ::testing::Test {
 protected:
  void SetUp() override { reset_program(); }

  std::vector<uint8_t> open(std::size_t size, std::size_t fail_at = kNeverFails) {
    std::vector<uint8_t> bytes = counting_bytes(size);
    add_file("f", bytes, fail_at);
    gif_file = file_open("f", 0);
    return bytes;
  }
};

TEST_F(ByteReader, HandsOutEveryByteThenMinusOneForeverAcrossBufferSizes) {
  for (std::size_t size : {0u, 10u, 4095u, 4096u, 4097u, 5000u, 8192u}) {
    reset_program();
    const std::vector<uint8_t> bytes = open(size);
    for (std::size_t i = 0; i < size; ++i) {
      ASSERT_EQ(Get_Code(), bytes[i]) << "size " << size << " call " << i + 1;
    }
    for (int again = 0; again < 3; ++again) EXPECT_EQ(Get_Code(), kNoByte) << "size " << size;
    EXPECT_TRUE(recorded_events_starting("beep").empty()) << "end of file is silent";
  }
}

TEST_F(ByteReader, ReadsTheFileInPiecesOf4096) {
  open(5000);
  for (int i = 0; i < 4096; ++i) Get_Code();
  EXPECT_EQ(buf_count, 4096);
  Get_Code();  // call 4097 reads the remaining 904 bytes
  EXPECT_EQ(buf_count, 904);
  EXPECT_EQ(buf_index, 1);
}

TEST_F(ByteReader, ResetInputDropsTheRestOfTheBuffer) {
  const std::vector<uint8_t> bytes = open(5000);
  for (int i = 0; i < 100; ++i) Get_Code();
  Reset_Input();
  EXPECT_EQ(buf_index, 4097);
  EXPECT_EQ(buf_count, 4096);
  EXPECT_EQ(Get_Code(), bytes[4096]) << "the file stands after its first 4,096 bytes";
  EXPECT_EQ(buf_count, 904);
}

TEST_F(ByteReader, FailedReadBeepsOnceAndEmptiesTheBuffer) {
  const std::vector<uint8_t> bytes = open(6000, 4096);
  for (int i = 0; i < 4096; ++i) ASSERT_EQ(Get_Code(), bytes[i]);
  EXPECT_EQ(Get_Code(), kNoByte);
  EXPECT_EQ(recorded_events_starting("beep"), std::vector<std::string>{"beep 1331"});
  EXPECT_EQ(buf_index, 4097);
  EXPECT_EQ(buf_count, 4096);
  EXPECT_EQ(open_file_count(), 1) << "the reader does not close the file";
}

// A file of 4.5 GiB whose read fails at its end, read without copying a byte: the message
// names the true offset, past what 32 bits count.
constexpr uint64_t kFailingReadAt = 4'831'838'208;  // 4.5 GiB
uint64_t long_file_position = 0;
int16_t read_long_file(int16_t, uint8_t*, uint16_t count) {
  if (long_file_position >= kFailingReadAt) {
    errno = EIO;
    return kReadError;
  }
  long_file_position += count;
  return static_cast<int16_t>(count);
}

TEST_F(ByteReader, ReadErrorPastFourGibibytesNamesItsTrueOffset) {
  const FileService long_file{.open = [](const char*) -> int16_t { return 3; },
                              .read = read_long_file,
                              .close = [](int16_t) {},
                              .seek = [](int16_t, int32_t) -> int32_t { return kSeekFailed; }};
  file_service = &long_file;
  long_file_position = 0;
  gif_path = "f";
  gif_file = file_open("f", 0);
  while (Refill_Buffer() != kNoByte) {
  }
  file_service = &system_files;
  EXPECT_EQ(file_bytes_read, kFailingReadAt);
  ASSERT_EQ(reported_problems().size(), 1u);
  EXPECT_EQ(reported_problems()[0], "tavik: f: read error at byte 4831838208: Input/output error");
}

struct SkipCase {
  std::vector<uint8_t> bytes;
  int16_t result;
  int consumed;
};

void PrintTo(const SkipCase& c, std::ostream* os) {
  for (uint8_t byte : c.bytes) *os << int{byte} << ' ';
}

class SkipBlocks : public ::testing::TestWithParam<SkipCase> {
 protected:
  void SetUp() override { reset_program(); }
};

TEST_P(SkipBlocks, ConsumesTheRunUpToItsTerminator) {
  const SkipCase& c = GetParam();
  std::vector<uint8_t> bytes = c.bytes;
  bytes.push_back(0xEE);  // the byte after the run, when the file has one
  add_file("f", bytes, c.result == kBlocksSkipped ? kNeverFails : c.bytes.size());
  gif_file = file_open("f", 0);
  EXPECT_EQ(Skip_Blocks(), c.result);
  if (c.result == kBlocksSkipped) {
    EXPECT_EQ(buf_index, c.consumed);
    EXPECT_EQ(Get_Code(), 0xEE);
  }
}

// Each run as length bytes and their sub-blocks, then the terminator 0:
// 3 'a' 'b' 'c' 0       a sub-block of 3 bytes, the terminator
// 0                     the terminator alone
// 1 'x' 2 'y' 'z' 0     sub-blocks of 1 and 2 bytes, the terminator
// 5 'a' 'b'             a sub-block of 5 bytes of which 2 are in the file
// 2 'a' 'b'             a sub-block of 2 bytes, and the file ends where a length byte is due
INSTANTIATE_TEST_SUITE_P(
    Runs, SkipBlocks,
    ::testing::Values(SkipCase{{3, 'a', 'b', 'c', 0}, kBlocksSkipped, 5},
                      SkipCase{{0}, kBlocksSkipped, 1},
                      SkipCase{{1, 'x', 2, 'y', 'z', 0}, kBlocksSkipped, 6},
                      SkipCase{{5, 'a', 'b'}, kBlocksCutShort, 0},  // ends inside a block
                      SkipCase{{2, 'a', 'b'}, kBlocksCutShort, 0},  // ends at a length byte
                      SkipCase{{}, kBlocksCutShort, 0}));

TEST_F(ByteReader, BeepWaitSoundsTheTrailerToneAndReturnsTheKey) {
  scripted_keys.push_back('q');
  EXPECT_EQ(Beep_Wait(), 'q');
  ASSERT_EQ(recorded_events.size(), 2u);
  EXPECT_EQ(recorded_events[0], "beep 440");
  EXPECT_EQ(recorded_events[1], "key");
}

}  // namespace
