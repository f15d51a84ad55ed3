/*
 * Feeds gif_file to its callers byte by byte through one shared buffer and records what the reads
 * met for later messages. Get_Code serves gif_buffer while buf_index is below buf_count, else it
 * calls Refill_Buffer, which reads the next piece, counts it and returns its first byte.
 * Reset_Input brings back the empty state by putting the index past both limits.
 */
#include "gif/bytereader.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "gif/viewing.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/speaker.h"

std::array<uint8_t, kBufferBytes> gif_buffer{};
// The empty state: the next Get_Code reads from the file.
int16_t buf_count = kBufferBytes;
int16_t buf_index = kBufferBytes + 1;
uint64_t file_bytes_read = 0;
std::array<uint8_t, kSignatureBytes> file_signature{};
bool file_end_reached = false;
bool file_read_failed = false;

namespace {

void note_bytes_read(int16_t count) {
  // The signature can arrive in short reads: after 4 bytes, a read of 10 fills places 4 and 5 and
  // leaves the rest.
  for (uint64_t i = 0; i < static_cast<uint64_t>(count) && file_bytes_read + i < kSignatureBytes;
       ++i) {
    file_signature[file_bytes_read + i] = gif_buffer[i];
  }
  file_bytes_read += static_cast<uint64_t>(count);
}

}  // namespace

int16_t Refill_Buffer() {
  buf_index = 0;
  buf_count = file_read(gif_file, gif_buffer.data(), kBufferBytes);
  if (buf_count < 0) {
    file_read_failed = true;
    report_viewing_problem("read error at byte " + std::to_string(file_bytes_read) + ": " +
                           std::strerror(errno));
    beep(kReadErrorBeepDivisor);
    Reset_Input();
    return kNoByte;
  }
  // At end of file buf_count is 0, so every later call reads again and gets -1 again.
  if (buf_count == 0) {
    file_end_reached = true;
    return kNoByte;
  }
  note_bytes_read(buf_count);
  return gif_buffer[buf_index++];
}

void Reset_Input() {
  buf_index = kBufferBytes + 1;
  buf_count = kBufferBytes;
}

bool Restart_Input(int32_t offset) {
  Reset_Input();
  // On failure the buffer is already emptied, while file_bytes_read keeps its old value.
  if (file_seek(gif_file, offset) != offset) return false;
  // Offsets in the messages count from the file's start again.
  file_bytes_read = static_cast<uint64_t>(offset);
  return true;
}

int16_t Skip_Blocks() {
  return Skip_Blocks_From(Get_Code());
}

int16_t Skip_Blocks_From(int16_t length) {
  // The run 2, a, b, 0 takes four bytes in all; a length of -1 also ends the loop and gives
  // kBlocksCutShort.
  while (length > 0) {
    for (int16_t i = 0; i < length; ++i) {
      if (Get_Code() < 0) return kBlocksCutShort;
    }
    length = Get_Code();
  }
  return length == 0 ? kBlocksSkipped : kBlocksCutShort;
}

int16_t Beep_Wait() {
  beep(kTrailerBeepDivisor);
  return wait_key();
}

void reset_byte_reader() {
  gif_buffer.fill(0);
  file_bytes_read = 0;
  file_signature.fill(0);
  file_end_reached = false;
  file_read_failed = false;
  Reset_Input();
}
