/*
 * Reads gif_file through the buffer of a FileScan, apart from the byte reader's own. After
 * scan_start, scan_byte and scan_skip use up the buffer and call refill_scan when it is empty. The
 * two readers share one file position, so scan_end must seek back before the byte reader refills
 * again.
 */
#include "gif/filescan.h"

#include <cstdint>

#include "gif/bytereader.h"
#include "gif/viewing.h"
#include "platform/files.h"

bool scan_start(FileScan& scan, int64_t offset) {
  scan.count = 0;
  scan.index = 0;
  scan.ended = false;
  scan.failed = false;
  scan.next_offset = offset;
  return offset <= INT32_MAX && file_seek(gif_file, static_cast<int32_t>(offset)) == offset;
}

int16_t refill_scan(FileScan& scan) {
  if (scan.ended) return -1;
  scan.count = file_read(gif_file, scan.buffer.data(), static_cast<uint16_t>(scan.buffer.size()));
  scan.index = 0;
  if (scan.count <= 0) {
    scan.failed = scan.count < 0;
    scan.count = 0;
    scan.ended = true;
    return -1;
  }
  ++scan.next_offset;
  return scan.buffer[static_cast<std::size_t>(scan.index++)];
}

bool scan_skip(FileScan& scan, uint32_t count) {
  while (count > 0) {
    if (scan.index >= scan.count) {
      if (refill_scan(scan) < 0) return false;
      // refill_scan has already handed out one byte: a skip of 10 on an empty buffer goes on with
      // 9.
      --count;
      continue;
    }
    const auto in_buffer = static_cast<uint32_t>(scan.count - scan.index);
    const uint32_t taken = count < in_buffer ? count : in_buffer;
    scan.index = static_cast<int16_t>(scan.index + static_cast<int16_t>(taken));
    scan.next_offset += taken;
    count -= taken;
  }
  return true;
}

bool scan_end() {
  // Each read of the byte reader moves the file on by the bytes it got.
  if (file_bytes_read > INT32_MAX) return false;  // beyond what the seek reaches
  const auto position = static_cast<int32_t>(file_bytes_read);
  return file_seek(gif_file, position) == position;
}
