/*
 * Builds GIF files in memory from plain descriptions. encode_gif() writes the header, maps,
 * extensions and images in file order, and takes each image's data from lzw_image_data() unless
 * raw bytes are given. There LzwEncoder turns indexes into codes, BitPacker packs them into bytes,
 * and sub_blocks() cuts those into length-prefixed pieces. code_stream_data() skips the encoder,
 * so a caller can write codes that no encoder would produce.
 */
#include "support/gifencoder.h"

#include <map>
#include <stdexcept>

namespace {

// Packs codes lowest bit first, across byte borders. Code 4 and then code 1, both 3 bits wide,
// give the single byte 0x0C; the two bits left over stay 0.
class BitPacker {
 public:
  void put(int code, int width) {
    for (int bit = 0; bit < width; ++bit) {
      // Zero here means that there is no byte yet or that the last one is full.
      if (used_ == 0) bytes_.push_back(0);
      if ((code >> bit) & 1) bytes_.back() = static_cast<uint8_t>(bytes_.back() | 1 << used_);
      used_ = (used_ + 1) % 8;
    }
  }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  int used_ = 0;
};

// Keeps the code width exactly as a decoder does: an entry per code after the first of a run,
// one bit more once the next entry reaches the width's limit, 12 bits at most.
class LzwEncoder {
 public:
  LzwEncoder(int root_size, BitPacker& out) : root_(root_size), out_(out) { reset(); }

  void clear() {
    // The clear code must go out at the old width, before reset() narrows it.
    emit(clear_code());
    reset();
  }
  void end() { out_.put(clear_code() + 1, width_); }

  void emit(int code) {
    out_.put(code, width_);
    if (code == clear_code()) return;
    ++codes_since_clear_;
    // The first code after a clear makes no entry in the decoder. With root size 2 the entries
    // start at 6 and codes at 3 bits: the second code moves decoder_next_ to 7, the third to 8,
    // and so the fourth code is 4 bits wide.
    if (codes_since_clear_ > 1 && decoder_next_ < 4096) {
      ++decoder_next_;
      if (decoder_next_ >= (1 << width_) && width_ < 12) ++width_;
    }
  }

  // Extends the current string while the dictionary knows it, then emits its code and starts again
  // from the index that did not fit. Indexes 1 1 1 with root size 2 give the codes 1 and 6, 6
  // being the new entry for 1 1.
  void encode(const std::vector<uint8_t>& indexes, int clear_every) {
    int prefix = -1;
    int emitted = 0;
    for (uint8_t index : indexes) {
      // Masking keeps an index from colliding with the clear and end codes: with root size 2,
      // index 5 becomes 1.
      const int c = index & ((1 << root_) - 1);
      if (prefix < 0) {
        prefix = c;
        continue;
      }
      auto found = dictionary_.find({prefix, c});
      if (found != dictionary_.end()) {
        prefix = found->second;
        continue;
      }
      emit(prefix);
      ++emitted;
      if (next_ < 4096) {
        dictionary_[{prefix, c}] = next_++;
      } else {
        clear();  // full: the decoder has just made entry 4095
      }
      // The count runs on across clears and leaves the clear codes out.
      if (clear_every > 0 && emitted % clear_every == 0) clear();
      // A root index is valid even straight after a clear, when all longer strings are gone.
      prefix = c;
    }
    // The last string is still pending here; empty input has none and emits nothing.
    if (prefix >= 0) emit(prefix);
  }

 private:
  int clear_code() const { return 1 << root_; }
  void reset() {
    dictionary_.clear();
    // The clear and end codes take the two values after the roots, so root size 2 has clear 4, end
    // 5 and first entry 6.
    next_ = clear_code() + 2;
    decoder_next_ = next_;
    width_ = root_ + 1;
    codes_since_clear_ = 0;
  }

  int root_;
  BitPacker& out_;
  std::map<std::pair<int, int>, int> dictionary_;
  int next_ = 0;
  // Runs one entry behind next_ once codes flow, because a decoder completes an entry only on
  // reading the following code. The width must follow this counter, not next_.
  int decoder_next_ = 0;
  int width_ = 0;
  int codes_since_clear_ = 0;
};

void put_word(std::vector<uint8_t>& bytes, uint16_t value) {
  bytes.push_back(static_cast<uint8_t>(value & 0xFF));
  bytes.push_back(static_cast<uint8_t>(value >> 8));
}

int map_bits(std::size_t entries) {
  int bits = 1;
  while ((std::size_t{1} << bits) < entries) ++bits;
  // A map of one entry fails too, as the smallest size is 2.
  if ((std::size_t{1} << bits) != entries) throw std::invalid_argument("map size not 2^n");
  return bits;
}

void put_map(std::vector<uint8_t>& bytes, const std::vector<ColorMapEntry>& map) {
  for (const ColorMapEntry& e : map) bytes.insert(bytes.end(), {e.red, e.green, e.blue});
}

}  // namespace

// Each piece is preceded by its length in one byte, so sizes must be 1 to 255 and the list not
// empty. Twelve bytes with sizes {5} become pieces of 5, 5 and 2. Empty data yields just the
// terminator, if asked for.
std::vector<uint8_t> sub_blocks(const std::vector<uint8_t>& data, const std::vector<int>& sizes,
                                bool terminator) {
  std::vector<uint8_t> out;
  std::size_t position = 0;
  std::size_t turn = 0;
  while (position < data.size()) {
    const std::size_t size =
        std::min<std::size_t>(sizes[turn++ % sizes.size()], data.size() - position);
    out.push_back(static_cast<uint8_t>(size));
    out.insert(out.end(), data.begin() + position, data.begin() + position + size);
    position += size;
  }
  if (terminator) out.push_back(0);
  return out;
}

std::vector<uint8_t> lzw_image_data(const std::vector<uint8_t>& indexes, const LzwOptions& o) {
  BitPacker packer;
  LzwEncoder encoder(o.root_size, packer);
  if (o.leading_clear) encoder.clear();
  encoder.encode(indexes, o.clear_every_codes);
  if (o.end_code) encoder.end();
  // The code size stands in front of the sub-blocks and is not counted in their lengths.
  std::vector<uint8_t> out{static_cast<uint8_t>(o.root_size)};
  const std::vector<uint8_t> blocks = sub_blocks(packer.bytes(), o.sub_block_sizes, o.terminator);
  out.insert(out.end(), blocks.begin(), blocks.end());
  return out;
}

std::vector<uint8_t> code_stream_data(int root_size, const std::vector<std::pair<int, int>>& codes,
                                      const std::vector<int>& sub_block_sizes, bool terminator) {
  BitPacker packer;
  for (const auto& [code, width] : codes) packer.put(code, width);
  std::vector<uint8_t> out{static_cast<uint8_t>(root_size)};
  const std::vector<uint8_t> blocks = sub_blocks(packer.bytes(), sub_block_sizes, terminator);
  out.insert(out.end(), blocks.begin(), blocks.end());
  return out;
}

// Four passes visit each row once: height 10 gives 0 8, 4, 2 6, 1 3 5 7 9. Passes that start below
// the image add nothing.
std::vector<int> interlaced_row_order(int height) {
  std::vector<int> rows;
  const int starts[] = {0, 4, 2, 1};
  const int steps[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    for (int row = starts[pass]; row < height; row += steps[pass]) rows.push_back(row);
  }
  return rows;
}

std::vector<uint8_t> graphics_control_extension(const GifControl& control) {
  // The flag depends on whether an index is given, not on its value, so transparent index 0 still
  // counts. Disposal 2 with an index gives 0x09.
  const uint8_t flags =
      static_cast<uint8_t>((control.disposal & 7) << 2 | (control.transparent ? 1 : 0));
  return {'!',
          0xF9,
          4,
          flags,
          static_cast<uint8_t>(control.delay_cs & 0xFF),
          static_cast<uint8_t>(control.delay_cs >> 8),
          control.transparent.value_or(0),
          0};
}

std::vector<uint8_t> loop_extension(uint16_t count, const char* identifier) {
  std::vector<uint8_t> bytes{'!', 0xFF, 11};
  // Exactly 11 characters are read, so the identifier must have at least that many.
  for (int i = 0; i < 11; ++i) bytes.push_back(static_cast<uint8_t>(identifier[i]));
  for (const uint8_t byte : {uint8_t{3}, uint8_t{1}, static_cast<uint8_t>(count & 0xFF),
                             static_cast<uint8_t>(count >> 8), uint8_t{0}}) {
    bytes.push_back(byte);
  }
  return bytes;
}

std::vector<uint8_t> encode_gif(const GifFile& file) {
  std::vector<uint8_t> bytes{'G', 'I', 'F', '8', file.gif89a ? uint8_t{'9'} : uint8_t{'7'}, 'a'};
  put_word(bytes, file.width);
  put_word(bytes, file.height);
  uint8_t flags = 0x70;  // 8 bits of colour resolution
  if (!file.global_map.empty()) {
    // The low three bits hold the map's bit count less 1: 16 entries give 0xF3.
    flags = static_cast<uint8_t>(flags | 0x80 | (map_bits(file.global_map.size()) - 1));
  }
  bytes.insert(bytes.end(), {flags, 0, 0});
  put_map(bytes, file.global_map);
  if (file.loop_count) {
    const std::vector<uint8_t> loop = loop_extension(*file.loop_count);
    bytes.insert(bytes.end(), loop.begin(), loop.end());
  }
  for (const auto& extension : file.extensions_before_images) {
    bytes.insert(bytes.end(), extension.begin(), extension.end());
  }
  for (const GifImage& image : file.images) {
    if (image.control) {
      const std::vector<uint8_t> control = graphics_control_extension(*image.control);
      bytes.insert(bytes.end(), control.begin(), control.end());
    }
    bytes.push_back(',');
    put_word(bytes, image.left);
    put_word(bytes, image.top);
    put_word(bytes, image.width);
    put_word(bytes, image.height);
    uint8_t image_flags = image.interlaced ? 0x40 : 0;
    if (!image.local_map.empty()) {
      image_flags =
          static_cast<uint8_t>(image_flags | 0x80 | (map_bits(image.local_map.size()) - 1));
    }
    bytes.push_back(image_flags);
    put_map(bytes, image.local_map);
    // Raw data must bring its own code size byte and terminator, since nothing is added to it.
    if (image.raw_data) {
      bytes.insert(bytes.end(), image.raw_data->begin(), image.raw_data->end());
      continue;
    }
    std::vector<uint8_t> stream_order;
    if (image.interlaced) {
      for (int row : interlaced_row_order(image.height)) {
        // Whole rows are copied by position, so pixels must hold width times height indexes.
        stream_order.insert(stream_order.end(), image.pixels.begin() + row * image.width,
                            image.pixels.begin() + (row + 1) * image.width);
      }
    } else {
      stream_order = image.pixels;
    }
    const std::vector<uint8_t> data = lzw_image_data(stream_order, image.lzw);
    bytes.insert(bytes.end(), data.begin(), data.end());
  }
  if (file.trailer) bytes.push_back(';');
  return bytes;
}

// Needs at least 1 bit, as a single entry would divide by zero. With 2 bits red runs 0, 85, 170,
// 255 and blue the other way, while green goes 0, 97, 194, 35.
std::vector<ColorMapEntry> ramp_map(int bits) {
  std::vector<ColorMapEntry> map;
  const int entries = 1 << bits;
  for (int i = 0; i < entries; ++i) {
    map.push_back(ColorMapEntry{static_cast<uint8_t>(i * 255 / (entries - 1)),
                                static_cast<uint8_t>((i * 97) & 0xFF),
                                static_cast<uint8_t>(255 - i * 255 / (entries - 1))});
  }
  return map;
}
