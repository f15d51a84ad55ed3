// The open file read from a chosen byte through a buffer of its own, for the messages that
// look ahead of the walk or back at it: the byte reader, its buffer and what it has met stay
// as they were, and the file's read position is put back where the byte reader left it.
#pragma once

#include <array>
#include <cstdint>

struct FileScan {
  std::array<uint8_t, 4096> buffer{};
  int16_t count = 0;
  int16_t index = 0;
  int64_t next_offset = 0;  // of the byte that scan_byte gives next
  bool ended = false;       // the end of the file, or a read that failed
  bool failed = false;      // a read that failed
};

// Starts reading gif_file at byte `offset`; false when the file cannot be positioned (a pipe).
[[nodiscard]] bool scan_start(FileScan& scan, int64_t offset);

// Refills the buffer and hands out its first byte, or -1.
int16_t refill_scan(FileScan& scan);

// The next byte, 0..255, or -1 at the end of the file or after a failed read.
inline int16_t scan_byte(FileScan& scan) {
  if (scan.index >= scan.count) return refill_scan(scan);
  ++scan.next_offset;
  return scan.buffer[static_cast<std::size_t>(scan.index++)];
}

// Passes over `count` bytes; false when the file ends first.
[[nodiscard]] bool scan_skip(FileScan& scan, uint32_t count);

// Puts gif_file's read position back where the byte reader's reads left it; false when that
// fails.
[[nodiscard]] bool scan_end();
