// The byte reader: the bytes of gif_file one at a time from a 4,096-byte buffer.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

inline constexpr int16_t kBufferBytes = 4096;
inline constexpr int16_t kNoByte = -1;                // Get_Code: end of file or a failed read
inline constexpr int16_t kBlocksSkipped = -1;         // Skip_Blocks: the run's terminator consumed
inline constexpr int16_t kBlocksCutShort = 0;         // Skip_Blocks: the data ended on the way
inline constexpr uint16_t kTrailerBeepDivisor = 440;  // about 2,712 Hz
inline constexpr uint16_t kReadErrorBeepDivisor = 1331;  // about 896 Hz

extern std::array<uint8_t, kBufferBytes> gif_buffer;
extern int16_t buf_count;
extern int16_t buf_index;

// What the reads have met, for the messages at the end of the viewing: the bytes the file has
// handed over, its first six bytes, and whether its end was reached.
inline constexpr int16_t kSignatureBytes = 6;
extern uint64_t file_bytes_read;  // 64 bits: files pass 4 GiB
extern std::array<uint8_t, kSignatureBytes> file_signature;
extern bool file_end_reached;
extern bool file_read_failed;

// Refills the buffer and hands out its first byte, or -1.
int16_t Refill_Buffer();

// The next byte of the file, 0..255, or -1 when none can be had.
inline int16_t Get_Code() {
  if (buf_index >= kBufferBytes || buf_index >= buf_count) return Refill_Buffer();
  return gif_buffer[buf_index++];
}

// Hands out up to `most` bytes that the buffer already holds, without reading the file: the
// bytes that as many calls of Get_Code would give. Returns how many; 0 when a read is due.
inline int16_t Take_Buffered(uint8_t* into, int16_t most) {
  if (buf_index >= kBufferBytes || buf_index >= buf_count) return 0;
  const int16_t taken = std::min<int16_t>(most, static_cast<int16_t>(buf_count - buf_index));
  std::memcpy(into, gif_buffer.data() + buf_index, static_cast<std::size_t>(taken));
  buf_index = static_cast<int16_t>(buf_index + taken);
  return taken;
}

void Reset_Input();
// Empties the buffer and moves gif_file to byte `offset`, so that the next Get_Code reads from
// there; false when the file cannot be positioned.
bool Restart_Input(int32_t offset);
[[nodiscard]] int16_t Skip_Blocks();
// Skip_Blocks with the run's first length byte already read.
[[nodiscard]] int16_t Skip_Blocks_From(int16_t length);
int16_t Beep_Wait();

void reset_byte_reader();
