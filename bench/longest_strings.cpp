/*
 * Builds a GIF in memory whose LZW codes expand as far as the format allows. longest_strings_gif
 * writes the header, a four-entry palette and one image descriptor, then feeds codes to a
 * CodePacker, whose sub_blocks must be called once, after the last put.
 */
#include "longest_strings.h"

#include <algorithm>

namespace {

// Packs codes least significant bit first into sub-blocks of 255 bytes.
class CodePacker {
 public:
  // The code must fit its width, or its upper bits would spill into the next code. Codes 4, 0 and
  // 6 at 3 bits make 0x184: byte 0x84 goes out and one bit, 1, waits.
  void put(unsigned code, unsigned width) {
    bits_ |= uint64_t{code} << count_;
    count_ += width;
    while (count_ >= 8) {
      data_.push_back(static_cast<uint8_t>(bits_));
      bits_ >>= 8;
      count_ -= 8;
    }
  }
  std::vector<uint8_t> sub_blocks() {
    // The last partial byte is padded with zero bits.
    if (count_ > 0) data_.push_back(static_cast<uint8_t>(bits_));
    std::vector<uint8_t> blocks;
    // 600 bytes become blocks of 255, 255 and 90, then the zero length that ends the data.
    for (std::size_t at = 0; at < data_.size(); at += 255) {
      const std::size_t length = std::min<std::size_t>(255, data_.size() - at);
      blocks.push_back(static_cast<uint8_t>(length));
      blocks.insert(blocks.end(), data_.begin() + at, data_.begin() + at + length);
    }
    blocks.push_back(0);
    return blocks;
  }

 private:
  uint64_t bits_ = 0;
  unsigned count_ = 0;
  std::vector<uint8_t> data_;
};

void put_word(std::vector<uint8_t>& bytes, uint16_t word) {
  bytes.push_back(static_cast<uint8_t>(word));
  bytes.push_back(static_cast<uint8_t>(word >> 8));
}

}  // namespace

std::vector<uint8_t> longest_strings_gif(uint16_t width, int repeats) {
  std::vector<uint8_t> bytes{'G', 'I', 'F', '8', '7', 'a'};
  put_word(bytes, width);
  put_word(bytes, 65535);
  bytes.insert(bytes.end(), {0x81, 0, 0, 0, 0, 0, 255, 255, 255, 0, 0, 255, 255, 0, 0});
  bytes.push_back(',');
  put_word(bytes, 0);
  put_word(bytes, 0);
  put_word(bytes, width);
  put_word(bytes, 65535);
  bytes.push_back(0);
  bytes.push_back(2);  // code size: roots 0 to 3, clear code 4, end code 5
  CodePacker codes;
  codes.put(4, 3);
  codes.put(0, 3);
  unsigned next_free = 6, code_width = 3;
  while (next_free < 4096) {
    // Names the entry that the decoder is only now defining: the previous string plus its own
    // first character. Entry 6 thus has 2 pixels, and entry n has n - 4.
    codes.put(next_free, code_width);
    // The width grows once the next entry no longer fits, after code 7 from 3 to 4 bits, and stops
    // at 12.
    if (++next_free >= (1u << code_width) && code_width < 12) ++code_width;
  }
  for (int i = 0; i < repeats; ++i) codes.put(4095, 12);
  codes.put(5, 12);
  const std::vector<uint8_t> data = codes.sub_blocks();
  bytes.insert(bytes.end(), data.begin(), data.end());
  bytes.push_back(';');
  return bytes;
}
