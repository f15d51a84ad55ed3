// A small GIF encoder for building fixtures in test code: LZW with clear and end codes,
// chosen sub-block sizes, interlace order, local maps, early clear codes and damaged codes;
// GIF89a with graphics control and loop extensions.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "gif/gifreade.h"

struct LzwOptions {
  int root_size = 8;                      // the code-size byte
  std::vector<int> sub_block_sizes{255};  // used in turn
  int clear_every_codes = 0;              // an early clear code after this many codes; 0: none
  bool leading_clear = true;
  bool end_code = true;
  bool terminator = true;
};

// The code-size byte, the sub-blocks and (unless left out) the block terminator.
std::vector<uint8_t> lzw_image_data(const std::vector<uint8_t>& indexes, const LzwOptions& options);

// The same for a hand-written list of (code, width in bits) pairs.
std::vector<uint8_t> code_stream_data(int root_size, const std::vector<std::pair<int, int>>& codes,
                                      const std::vector<int>& sub_block_sizes = {255},
                                      bool terminator = true);

// Splits data bytes into sub-blocks of the given sizes, then the terminator if asked for.
std::vector<uint8_t> sub_blocks(const std::vector<uint8_t>& data, const std::vector<int>& sizes,
                                bool terminator = true);

// A graphics control extension, written just before its image.
struct GifControl {
  uint8_t disposal = 0;
  uint16_t delay_cs = 0;
  std::optional<uint8_t> transparent;  // the flag and the index
};

struct GifImage {
  uint16_t left = 0, top = 0, width = 0, height = 0;
  bool interlaced = false;
  std::vector<ColorMapEntry> local_map;  // empty: none; else 2^n entries
  // Colour indexes row by row, top to bottom; interlaced images are written in pass order.
  std::vector<uint8_t> pixels;
  LzwOptions lzw;
  std::optional<std::vector<uint8_t>> raw_data;  // replaces the encoded data when set
  std::optional<GifControl> control;
};

struct GifFile {
  bool gif89a = false;  // the signature; the extensions below do not depend on it
  uint16_t width = 320, height = 200;
  std::vector<ColorMapEntry> global_map;  // empty: none
  std::vector<GifImage> images;
  std::optional<uint16_t> loop_count;  // a NETSCAPE2.0 extension after the global map
  std::vector<std::vector<uint8_t>> extensions_before_images;  // whole blocks, from '!'
  bool trailer = true;
};

std::vector<uint8_t> encode_gif(const GifFile& file);

// Whole extension blocks, from '!' to the terminator.
std::vector<uint8_t> graphics_control_extension(const GifControl& control);
std::vector<uint8_t> loop_extension(uint16_t count, const char* identifier = "NETSCAPE2.0");

// The picture rows in the order an interlaced file stores them.
std::vector<int> interlaced_row_order(int height);

// A map of 2^bits entries of distinct colours.
std::vector<ColorMapEntry> ramp_map(int bits);
