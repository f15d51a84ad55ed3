/*
 * Hands out a stored array one byte per call; set_array_source() replaces the bytes and rewinds
 * the shared position.
 */
#include "support/bytesource.h"

namespace {
std::vector<uint8_t> source_bytes;
std::size_t source_position = 0;
}  // namespace

void set_array_source(std::vector<uint8_t> bytes) {
  source_bytes = std::move(bytes);
  source_position = 0;
}

int16_t array_source() {
  // The position stays put at the end, so further calls keep returning -1.
  if (source_position >= source_bytes.size()) return -1;
  return source_bytes[source_position++];
}

std::size_t array_source_consumed() {
  return source_position;
}
