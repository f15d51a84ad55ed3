#include "lzw/datascan.h"

#include <algorithm>
#include <array>

#include "lzw/expander.h"

namespace {

// What a string does to the screen, without its characters: decoding needs only these.
struct Strand {
  uint16_t length;
  uint8_t first;
  uint8_t highest;
  uint16_t transparent;  // characters that are the transparent index
};

// The code reader's window, with the file offset of each byte, so that the end code's byte
// can be named.
std::array<uint8_t, kCodeWindowBytes> window{};
std::array<int64_t, kCodeWindowBytes> window_offsets{};
int16_t bit_offset = 0, block_left = 0, data_bits = 0;
bool data_ended = false;
int16_t code_size = 0, clear_code = 0, end_code = 0, first_free = 0, next_free = 0;
int16_t size_limit = 0;
int64_t last_code_byte = -1;  // where the code just read ends
std::array<Strand, kTableEntries> strands{};

void init_codes(int16_t root_size) {
  code_size = static_cast<int16_t>(root_size + 1);
  clear_code = static_cast<int16_t>(1 << root_size);
  end_code = static_cast<int16_t>(clear_code + 1);
  first_free = static_cast<int16_t>(clear_code + 2);
  next_free = first_free;
  size_limit = static_cast<int16_t>(1 << code_size);
}

// As the code reader's refill: the unread bytes to the front, the rest from the sub-blocks
// until the terminator. False when the file ends first.
bool refill(FileScan& scan, int16_t byte_index) {
  const int16_t kept = static_cast<int16_t>(kCodeWindowBytes - byte_index);
  for (int16_t k = 0; k < kept; ++k) {
    window[static_cast<std::size_t>(k)] = window[static_cast<std::size_t>(byte_index + k)];
    window_offsets[static_cast<std::size_t>(k)] =
        window_offsets[static_cast<std::size_t>(byte_index + k)];
  }
  int16_t data_bytes = std::max<int16_t>(0, static_cast<int16_t>(data_bits / 8 - byte_index));
  int16_t position = kept;
  while (position < kCodeWindowBytes && !data_ended) {
    if (block_left == 0) {
      const int16_t count = scan_byte(scan);
      if (count < 0) return false;
      if (count == 0) {
        data_ended = true;
        break;
      }
      block_left = count;
    }
    const int64_t offset = scan.next_offset;
    const int16_t byte = scan_byte(scan);
    if (byte < 0) return false;
    window[static_cast<std::size_t>(position)] = static_cast<uint8_t>(byte);
    window_offsets[static_cast<std::size_t>(position)] = offset;
    ++position;
    --block_left;
    data_bytes = position;
  }
  data_bits = static_cast<int16_t>(data_bytes * 8);
  return true;
}

// As Next_Code: the next code, or -1 when the data ended.
int16_t next_code(FileScan& scan) {
  int16_t byte_index = static_cast<int16_t>(bit_offset >> 3);
  const int16_t shift = static_cast<int16_t>(bit_offset & 7);
  if (byte_index >= kWindowRefillByte) {
    if (!refill(scan, byte_index)) return -1;
    bit_offset = shift;
    byte_index = 0;
  }
  if (bit_offset + code_size > data_bits) return -1;
  const auto at = static_cast<std::size_t>(byte_index);
  last_code_byte = window_offsets[static_cast<std::size_t>((bit_offset + code_size - 1) >> 3)];
  bit_offset = static_cast<int16_t>(bit_offset + code_size);
  const uint32_t bits =
      uint32_t{window[at]} | uint32_t{window[at + 1]} << 8 | uint32_t{window[at + 2]} << 16;
  return static_cast<int16_t>((bits >> shift) & Code_Masks[static_cast<std::size_t>(code_size)]);
}

Strand root_strand(int16_t code, int16_t transparent_index) {
  const auto character = static_cast<uint8_t>(code & 0xFF);
  return {1, character, character, static_cast<uint16_t>(character == transparent_index)};
}

Strand extended(const Strand& strand, uint8_t character, int16_t transparent_index) {
  return {static_cast<uint16_t>(strand.length + 1), strand.first,
          std::max(strand.highest, character),
          static_cast<uint16_t>(strand.transparent + (character == transparent_index))};
}

void hand_on(DataScan& data, const Strand& strand) {
  data.pixels += strand.length;
  data.transparent_pixels += strand.transparent;
  data.highest_index = std::max<int16_t>(data.highest_index, strand.highest);
}

// As the expander's decoding: a run begins with a root code after a clear code (or at the
// start), a code above the next free entry is dropped, a full table takes no more entries.
DataEnd decode(FileScan& scan, DataScan& data, int16_t root_size, int16_t transparent_index) {
  bool run_started = false;
  Strand previous{};
  for (;;) {
    const int16_t c = next_code(scan);
    if (c < 0) return data_ended ? DataEnd::kAtTerminator : DataEnd::kFileEnds;
    if (c == end_code) {
      data.end_code_offset = last_code_byte;
      return DataEnd::kEndCode;
    }
    if (c == clear_code) {
      init_codes(root_size);
      run_started = false;
      continue;
    }
    if (!run_started) {
      if (c < clear_code) {
        previous = root_strand(c, transparent_index);
        hand_on(data, previous);
        run_started = true;
      } else {
        data.codes_dropped = true;
      }
      continue;
    }
    if (c > next_free) {
      data.codes_dropped = true;
      continue;
    }
    Strand current;
    if (c < first_free) {
      current = root_strand(c, transparent_index);
    } else if (c < next_free) {
      current = strands[static_cast<std::size_t>(c)];
    } else {  // the entry that this very code makes: the last string and its first character
      current = extended(previous, previous.first, transparent_index);
    }
    hand_on(data, current);
    if (next_free < kTableEntries) {
      strands[static_cast<std::size_t>(next_free)] =
          extended(previous, current.first, transparent_index);
      ++next_free;
    }
    previous = current;
    if (next_free >= size_limit && code_size < kMaxCodeSize) {
      ++code_size;
      size_limit = static_cast<int16_t>(size_limit * 2);
    }
  }
}

}  // namespace

DataScan scan_image_data(FileScan& scan, int16_t transparent_index) {
  DataScan data;
  data.root_size = scan_byte(scan);
  if (data.root_size < 0) return data;
  if (data.root_size < kMinRootSize || data.root_size > kMaxRootSize) {
    data.end = DataEnd::kCodeSizeRefused;
    return data;
  }
  init_codes(data.root_size);
  bit_offset = kCodeWindowBytes * 8;
  block_left = 0;
  data_bits = 0;
  data_ended = false;
  data.end = decode(scan, data, data.root_size, transparent_index);
  data.terminator_read = data_ended;
  data.block_left = block_left;
  return data;
}

int64_t data_end_offset(FileScan& scan, int16_t left) {
  if (!scan_skip(scan, static_cast<uint32_t>(left))) return -1;
  for (;;) {
    const int64_t offset = scan.next_offset;
    const int16_t length = scan_byte(scan);
    if (length < 0) return -1;
    if (length == 0) return offset;
    if (!scan_skip(scan, static_cast<uint32_t>(length))) return -1;
  }
}
