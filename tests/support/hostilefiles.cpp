#include "support/hostilefiles.h"

#include "support/gifencoder.h"

namespace {

const std::vector<uint8_t> kSignature{'G', 'I', 'F', '8', '7', 'a'};

// 'G' 'I' 'F' '8' '7' 'a'  signature
// width, height            two words, low byte first: 64 = 0x40 0x00, 32 = 0x20 0x00
// flags                    0b1..._.... bit 7: a global map follows
//                          0b.111_.... bits 6-4: colour resolution less 1
//                          0b...._1... bit 3: reserved, read as the top bit of the next field
//                          0b...._.111 bits 2-0: bits per pixel less 1: a map of 2^bits entries
// 0 0                      background colour index 0, aspect byte 0
std::vector<uint8_t> header(uint8_t flags, uint16_t width = 64, uint16_t height = 32) {
  std::vector<uint8_t> bytes = kSignature;
  bytes.insert(bytes.end(),
               {static_cast<uint8_t>(width), static_cast<uint8_t>(width >> 8),
                static_cast<uint8_t>(height), static_cast<uint8_t>(height >> 8), flags, 0, 0});
  return bytes;
}

// ','                      image separator
// left, top, width, height four words, low byte first
// flags                    0b1..._.... bit 7: a local map follows
//                          0b.1.._.... bit 6: interlaced
//                          0b..11_1... bits 5-3: reserved; bit 3 read as the top bit of the next
//                          0b...._.111 bits 2-0: bits per pixel less 1: a map of 2^bits entries
std::vector<uint8_t> image_desc(uint16_t left, uint16_t top, uint16_t width, uint16_t height,
                                uint8_t flags) {
  return {',',
          static_cast<uint8_t>(left),
          static_cast<uint8_t>(left >> 8),
          static_cast<uint8_t>(top),
          static_cast<uint8_t>(top >> 8),
          static_cast<uint8_t>(width),
          static_cast<uint8_t>(width >> 8),
          static_cast<uint8_t>(height),
          static_cast<uint8_t>(height >> 8),
          flags};
}

std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Entry i is red i, green 3 i, blue 255 - i, each modulo 256.
std::vector<uint8_t> map_bytes(int entries) {
  std::vector<uint8_t> bytes;
  for (int i = 0; i < entries; ++i) {
    bytes.insert(bytes.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(i * 3),
                               static_cast<uint8_t>(255 - i)});
  }
  return bytes;
}

std::vector<uint8_t> pixels_data(int count, int root_size = 2, LzwOptions options = {}) {
  std::vector<uint8_t> pixels(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) pixels[i] = static_cast<uint8_t>((i / 3) % (1 << root_size));
  options.root_size = root_size;
  return lzw_image_data(pixels, options);
}

const std::vector<uint8_t> kTrailer{';'};

// A 4 by 2 image at (left, top) with its data and the trailer, after a global map of 4:
// screen flags 0x81 = 0b1_000_0_001, a map of 2^2 entries.
std::vector<uint8_t> one_image(uint16_t left, uint16_t top, uint16_t width, uint16_t height,
                               uint8_t flags, const std::vector<uint8_t>& data) {
  return header(0x81) + map_bytes(4) + image_desc(left, top, width, height, flags) + data +
         kTrailer;
}

// Codes as (value, width) for code size 8, from a clear code on, widths as the decoder grows
// them; the table fills and further codes follow without a clear.
std::vector<std::pair<int, int>> full_table_codes(int extra) {
  std::vector<std::pair<int, int>> codes{{256, 9}};
  int next_free = 258, width = 9;
  const int count = 4096 - 258 + 1 + extra;
  for (int i = 0; i < count; ++i) {
    codes.push_back({i % 256, width});
    if (i > 0 && next_free < 4096 && ++next_free >= (1 << width) && width < 12) ++width;
  }
  codes.push_back({257, width});
  return codes;
}

// The most pixels per byte that codes can ask for: each code after the first names the entry
// it creates, so entry e is one longer than e - 1, up to 4,091 characters at entry 4,095;
// then that longest string again and again while the table is full.
std::vector<uint8_t> longest_strings_repeated(int repeats) {
  std::vector<std::pair<int, int>> codes{{4, 3}, {0, 3}};
  int next_free = 6, width = 3;
  while (next_free < 4096) {
    codes.push_back({next_free, width});
    if (++next_free >= (1 << width) && width < 12) ++width;
  }
  for (int i = 0; i < repeats; ++i) codes.push_back({4095, 12});
  codes.push_back({5, 12});
  return code_stream_data(2, codes);
}

}  // namespace

std::vector<uint8_t> worst_case_file(int repeats) {
  return one_image(0, 0, 640, 200, 0, longest_strings_repeated(repeats));
}

std::vector<uint8_t> longest_strings_file(uint16_t width, int repeats) {
  return one_image(0, 0, width, 65535, 0, longest_strings_repeated(repeats));
}

std::vector<HostileFile> hostile_files() {
  std::vector<HostileFile> files;
  const std::vector<uint8_t> valid = one_image(0, 0, 4, 2, 0, pixels_data(8));

  files.push_back({"empty", {}, Ending::kSilent, true});
  for (std::size_t length = 1; length <= 12; ++length) {
    files.push_back({"short-" + std::to_string(length),
                     std::vector<uint8_t>(valid.begin(), valid.begin() + length), Ending::kSilent,
                     true});
  }
  // Each signature in front of screen flags 0 (no map) and the trailer ';'.
  for (const char* signature : {"GIF89a", "gif87a", "GIF87b", "\0\0\0\0\0\0"}) {
    std::vector<uint8_t> bytes = header(0) + kTrailer;
    std::copy(signature, signature + 6, bytes.begin());
    files.push_back({std::string("signature-") + (signature[0] ? signature : "zero"), bytes,
                     Ending::kTrailer, true, static_cast<std::size_t>(-1),
                     std::string(signature) == "GIF89a"});
  }
  // The reserved bit 3 in the screen flags: 512 to 16384 entries, then 15 and 16 bits.
  // 0x88 to 0x8F = 0b1_000_1_000 to 0b1_000_1_111: a map of 2^9 to 2^14 entries; 2^15 and
  // 2^16 are -32768 and 0 in 16 bits, and no map is read.
  for (uint8_t bits = 0x08; bits <= 0x0F; ++bits) {
    const int entries = bits <= 0x0D ? 1 << ((bits & 0x0F) + 1) : 0;
    files.push_back({"screen-flags-" + std::to_string(0x80 | bits),
                     header(static_cast<uint8_t>(0x80 | bits)) + map_bytes(entries) +
                         image_desc(0, 0, 4, 2, 0) + pixels_data(8) + kTrailer,
                     Ending::kTrailer});
  }
  // Screen flags 0x8B = 0b1_000_1_011: 4,096 entries, where the file holds the 16 that bits 2-0
  // give.
  files.push_back(
      {"screen-flags-139-with-16-entries",
       header(0x8B) + map_bytes(16) + image_desc(0, 0, 4, 2, 0) + pixels_data(8) + kTrailer,
       Ending::kSilent, true});
  // Image flags 0x8F = 0b1_0_001_111: 16 bits per pixel; 0x89 = 0b1_0_001_001: a local map of
  // 2^10 entries.
  files.push_back(
      {"image-flags-reserved-8f",
       header(0x81) + map_bytes(4) + image_desc(0, 0, 4, 2, 0x8F) + pixels_data(8) + kTrailer,
       Ending::kTrailer});  // 16 bits per pixel: a count of 0, so no map is read
  files.push_back({"image-flags-reserved-89",
                   header(0x81) + map_bytes(4) + image_desc(0, 0, 4, 2, 0x89) + map_bytes(1024) +
                       pixels_data(8) + kTrailer,
                   Ending::kTrailer});
  // Screen flags 0x87 = 0b1_000_0_111: a global map of 256 entries, cut after 100.
  const std::vector<uint8_t> global_cut = header(0x87) + map_bytes(100);
  files.push_back({"global-map-cut", global_cut, Ending::kSilent, true});
  // Cut before the separator ',', or after it and 0 to 8 of the image descriptor's 9 bytes.
  const std::vector<uint8_t> descriptor_cut =
      header(0x81) + map_bytes(4) + image_desc(0, 0, 4, 2, 0);
  for (std::size_t cut = 1; cut <= 10; ++cut) {
    files.push_back(
        {"image-descriptor-cut-" + std::to_string(cut),
         std::vector<uint8_t>(descriptor_cut.begin(), descriptor_cut.end() - 10 + cut - 1),
         Ending::kSilent});
  }
  // Image flags 0x87 = 0b1_0_000_111: a local map of 256 entries, cut after 50.
  files.push_back({"local-map-cut",
                   header(0x81) + map_bytes(4) + image_desc(0, 0, 4, 2, 0x87) + map_bytes(50),
                   Ending::kSilent});
  // size: a minimum code size, refused; 1 0: a sub-block of 1 byte; 0: block terminator.
  for (const uint8_t size : std::initializer_list<uint8_t>{0, 1, 10, 255}) {
    files.push_back({"code-size-" + std::to_string(size),
                     one_image(0, 0, 4, 2, 0, std::vector<uint8_t>{size, 1, 0, 0}),
                     Ending::kSilent});
  }
  files.push_back({"no-leading-clear",
                   one_image(0, 0, 4, 2, 0, pixels_data(8, 2, {.leading_clear = false})),
                   Ending::kTrailer});
  files.push_back({"codes-above-next-free",
                   one_image(0, 0, 4, 2, 0,
                             code_stream_data(2, {{4, 3}, {1, 3}, {7, 3}, {7, 3}, {2, 3}, {5, 3}})),
                   Ending::kTrailer});
  files.push_back({"first-code-not-a-root",
                   one_image(0, 0, 4, 2, 0, code_stream_data(2, {{4, 3}, {6, 3}, {1, 3}, {5, 3}})),
                   Ending::kTrailer});
  files.push_back({"full-table-then-more-codes",
                   one_image(0, 0, 640, 200, 0, code_stream_data(8, full_table_codes(500))),
                   Ending::kTrailer});
  files.push_back({"longest-strings-repeated", worst_case_file(200), Ending::kTrailer});
  // Rows far below the screen, which every pixel's row reduction has to bring back.
  for (const uint16_t width : std::initializer_list<uint16_t>{1, 640}) {
    files.push_back({"longest-strings-width-" + std::to_string(width),
                     longest_strings_file(width, 200), Ending::kTrailer});
  }
  files.push_back({"no-end-code", one_image(0, 0, 4, 2, 0, pixels_data(8, 2, {.end_code = false})),
                   Ending::kSilent});
  files.push_back({"end-code-inside-the-data", one_image(0, 0, 4, 2, 0, end_code_inside_the_data()),
                   Ending::kSilent});
  files.push_back({"no-block-terminator-at-end-of-file",
                   header(0x81) + map_bytes(4) + image_desc(0, 0, 4, 2, 0) +
                       pixels_data(8, 2, {.end_code = false, .terminator = false}),
                   Ending::kSilent});
  {
    // 8: minimum code size 8, then sub-blocks of 255 zero bytes: every code is 0, at every
    // width up to 12 bits, and no end code or terminator comes.
    std::vector<uint8_t> endless = header(0x81) + map_bytes(4) + image_desc(0, 0, 640, 200, 0);
    endless.push_back(8);
    for (int block = 0; block < 4000; ++block) {  // a megabyte of codes 0 and no end code
      endless.push_back(255);
      endless.insert(endless.end(), 255, 0);
    }
    files.push_back({"endless-sub-blocks", endless, Ending::kSilent});
  }
  for (const uint16_t width : std::initializer_list<uint16_t>{0, 65535}) {
    for (const uint16_t height : std::initializer_list<uint16_t>{0, 65535}) {
      files.push_back({"size-" + std::to_string(width) + "x" + std::to_string(height),
                       one_image(0, 0, width, height, 0, pixels_data(500)), Ending::kTrailer});
    }
  }
  files.push_back({"left-top-near-65535", one_image(65530, 65533, 20, 20, 0, pixels_data(400)),
                   Ending::kTrailer});
  // Image flags 0x40 = 0b0_1_000_000: interlaced, no local map.
  files.push_back(
      {"interlaced-height-0", one_image(0, 0, 4, 0, 0x40, pixels_data(8)), Ending::kTrailer});
  files.push_back(
      {"interlaced-height-1", one_image(0, 0, 4, 1, 0x40, pixels_data(12)), Ending::kTrailer});
  // '!' 0xF9: a graphics control; 4 1 2 3 4: its sub-block of 4 bytes; the file ends where
  // the block terminator is due.
  files.push_back({"extension-without-terminator",
                   header(0) + std::vector<uint8_t>{'!', 0xF9, 4, 1, 2, 3, 4}, Ending::kSilent});
  {
    // Screen flags 0x80 = 0b1_000_0_000: a global map of 2 entries, black and white; each
    // image's flags 0x80 = 0b1_0_000_000: a local map of 2 entries.
    std::vector<uint8_t> many = header(0x80);
    many.insert(many.end(), {0, 0, 0, 255, 255, 255});
    for (int image = 0; image < 5000; ++image) {
      many = many +
             image_desc(static_cast<uint16_t>(image % 640), static_cast<uint16_t>(image / 640), 1,
                        1, 0x80) +
             map_bytes(2) + pixels_data(1);
    }
    files.push_back({"five-thousand-images-with-local-maps", many + kTrailer, Ending::kTrailer});
  }
  {
    GifFile big;
    big.global_map = ramp_map(8);
    GifImage image;
    image.width = 640;
    image.height = 200;
    for (int i = 0; i < 640 * 200; ++i)
      image.pixels.push_back(static_cast<uint8_t>(i * 7919 % 251));
    big.images.push_back(image);
    const std::vector<uint8_t> bytes = encode_gif(big);
    files.push_back({"read-error-mid-file", bytes, Ending::kFailedRead, false, bytes.size() / 2});
  }
  return files;
}

std::vector<HostileFile> valid_files() {
  std::vector<HostileFile> files;
  for (int bits = 1; bits <= 8; ++bits) {
    GifFile file;
    file.global_map = ramp_map(bits);
    GifImage image;
    image.left = static_cast<uint16_t>(bits);
    image.width = 16;
    image.height = 10;
    for (int i = 0; i < 160; ++i)
      image.pixels.push_back(static_cast<uint8_t>((i / 5) % (1 << bits)));
    image.lzw.root_size = std::max(bits, 2);
    image.interlaced = bits % 2 == 0;
    file.images.push_back(image);
    files.push_back({"valid-bits-" + std::to_string(bits), encode_gif(file), Ending::kTrailer});
  }
  GifFile several;
  several.global_map = ramp_map(4);
  for (int i = 0; i < 3; ++i) {
    GifImage image;
    image.left = static_cast<uint16_t>(10 * i);
    image.top = static_cast<uint16_t>(5 * i);
    image.width = 9;
    image.height = 7;
    image.interlaced = i == 1;
    image.pixels.assign(63, static_cast<uint8_t>(i));
    if (i != 2) image.local_map = ramp_map(3);
    image.lzw.root_size = 3;
    image.lzw.sub_block_sizes = {5};
    several.images.push_back(image);
  }
  several.extensions_before_images.push_back({'!', 0xFE, 3, 'a', 'b', 'c', 0});
  files.push_back({"valid-several-images", encode_gif(several), Ending::kTrailer});
  return files;
}

namespace {

const std::vector<uint8_t> kSignature89{'G', 'I', 'F', '8', '9', 'a'};

std::vector<uint8_t> header89(uint8_t flags) {
  std::vector<uint8_t> bytes = header(flags);
  std::copy(kSignature89.begin(), kSignature89.end(), bytes.begin());
  return bytes;
}

// '!' 0xF9                 extension introducer, label 0xF9 (graphics control)
// 4                        a sub-block of 4 bytes:
// flags                      0b111._.... bits 7-5: reserved
//                            0b...1_11.. bits 4-2: disposal
//                            0b...._..1. bit 1: user input, not waited for
//                            0b...._...1 bit 0: transparent index given
// delay_cs                   the delay in hundredths, low byte first
// transparent                the transparent index
// 0                        block terminator
std::vector<uint8_t> control_bytes(uint8_t flags, uint16_t delay_cs, uint8_t transparent) {
  return {'!',
          0xF9,
          4,
          flags,
          static_cast<uint8_t>(delay_cs),
          static_cast<uint8_t>(delay_cs >> 8),
          transparent,
          0};
}

// '!' 0xFF                 extension introducer, label 0xFF (application)
// 11 'NETSCAPE2.0'         a sub-block of 11 bytes: identifier and authentication code
// 3                        a sub-block of 3 bytes:
// 1                          the loop sub-block
// count                      the rounds after the first, low byte first; 0: endless
// 0                        block terminator
std::vector<uint8_t> netscape(uint16_t count) {
  return {'!',
          0xFF,
          11,
          'N',
          'E',
          'T',
          'S',
          'C',
          'A',
          'P',
          'E',
          '2',
          '.',
          '0',
          3,
          1,
          static_cast<uint8_t>(count),
          static_cast<uint8_t>(count >> 8),
          0};
}

// A GIF89a file of a global map of 4, the given blocks and the trailer.
HostileFile gif89a(const std::string& name, const std::vector<uint8_t>& blocks, Ending ending) {
  return {name,
          header89(0x81) + map_bytes(4) + blocks + kTrailer,
          ending,
          false,
          static_cast<std::size_t>(-1),
          true};
}

}  // namespace

std::vector<HostileFile> gif89a_files() {
  std::vector<HostileFile> files;
  const std::vector<uint8_t> image = image_desc(0, 0, 4, 2, 0) + pixels_data(8);
  // Control flags 0x0D = 0b000_011_0_1: disposal 3, transparent index given.
  files.push_back(
      gif89a("gif89a-control-and-image", control_bytes(0x0D, 5, 1) + image, Ending::kTrailer));
  // '!' 0xF9, a sub-block of 5 bytes (flags 0x0D, delay 5 0, transparent index 1, and 9),
  // block terminator.
  files.push_back(gif89a("gif89a-control-of-5-bytes",
                         std::vector<uint8_t>{'!', 0xF9, 5, 0x0D, 5, 0, 1, 9, 0} + image,
                         Ending::kTrailer));
  // '!' 0xF9, a sub-block of 3 bytes (0x0D 5 0), a sub-block of 2 bytes (1 1), block
  // terminator.
  files.push_back(gif89a("gif89a-control-of-3-bytes-and-more-blocks",
                         std::vector<uint8_t>{'!', 0xF9, 3, 0x0D, 5, 0, 2, 1, 1, 0} + image,
                         Ending::kTrailer));
  // Control flags 0x09 = 0b000_010_0_1: disposal 2, transparent index given.
  files.push_back(
      gif89a("gif89a-control-before-the-trailer", control_bytes(0x09, 5, 1), Ending::kTrailer));
  // Control flags 0x10 = 0b000_100_0_0: disposal 4; 0x1C = 0b000_111_0_0: disposal 7.
  files.push_back(gif89a("gif89a-disposals-4-to-7",
                         control_bytes(0x10, 1, 0) + image + control_bytes(0x1C, 1, 0) + image,
                         Ending::kTrailer));
  for (std::size_t cut = 1; cut < 8; ++cut) {
    const std::vector<uint8_t> control = control_bytes(0x0D, 5, 1);
    files.push_back({"gif89a-control-cut-" + std::to_string(cut),
                     header89(0x81) + map_bytes(4) +
                         std::vector<uint8_t>(control.begin(), control.begin() + cut),
                     Ending::kSilent, false, static_cast<std::size_t>(-1), true});
  }
  for (std::size_t cut = 1; cut < 19; ++cut) {
    const std::vector<uint8_t> loop = netscape(0);
    files.push_back(
        {"gif89a-loop-cut-" + std::to_string(cut),
         header89(0x81) + map_bytes(4) + std::vector<uint8_t>(loop.begin(), loop.begin() + cut),
         Ending::kSilent, false, static_cast<std::size_t>(-1), true});
  }
  // The application block of netscape(), then a sub-block of 2 bytes (1 0) where the loop
  // sub-block has 3, block terminator.
  files.push_back(gif89a("gif89a-loop-sub-block-too-short",
                         std::vector<uint8_t>{'!', 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E',
                                              '2', '.', '0', 2, 1, 0, 0} +
                             image,
                         Ending::kTrailer));
  // The identifier 'XETSCAPE2.0': the same bytes from an application that is not the loop.
  files.push_back(gif89a(
      "gif89a-loop-other-application",
      [] {
        std::vector<uint8_t> other = netscape(0);
        other[3] = 'X';
        return other;
      }() +
          image,
      Ending::kTrailer));
  // Control flags 0x08 = 0b000_010_0_0: disposal 2.
  files.push_back(gif89a("gif89a-loop-twice", netscape(2) + control_bytes(0x08, 3, 0) + image,
                         Ending::kTrailer));
  files.push_back(gif89a("gif89a-endless-loop-without-delays", netscape(0) + image,
                         Ending::kKeyDuringAnimation));
  files.push_back(
      gif89a("gif89a-endless-loop-of-nothing", netscape(0), Ending::kKeyDuringAnimation));
  // Control flags 0x0C = 0b000_011_0_0: disposal 3.
  files.push_back(gif89a("gif89a-endless-loop-disposing-of-its-last-image",
                         netscape(0) + control_bytes(0x0C, 2, 0) + image,
                         Ending::kKeyDuringAnimation));
  // Boxes of every size at the edges of the 16-bit range, cleared and restored: control flags
  // 0x08 and 0x0C dispose to background and to previous; image flags 0x00 and 0x40 draw them
  // progressive and interlaced.
  std::vector<uint8_t> edges;
  for (const uint16_t left : std::initializer_list<uint16_t>{0, 65535}) {
    for (const uint16_t size : std::initializer_list<uint16_t>{0, 1, 65535}) {
      for (const uint8_t flags : std::initializer_list<uint8_t>{0x00, 0x40}) {
        for (const uint8_t disposal : std::initializer_list<uint8_t>{0x08, 0x0C}) {
          edges = edges + control_bytes(disposal, 0, 0) +
                  image_desc(left, left, size, size, flags) + pixels_data(30);
        }
      }
    }
  }
  files.push_back(gif89a("gif89a-disposal-at-the-edges", edges, Ending::kTrailer));
  // Control flags 0x01 = 0b000_000_0_1: transparent index 255, where the map has 4 entries.
  files.push_back(gif89a("gif89a-transparent-index-above-the-map",
                         control_bytes(0x01, 0, 255) + image_desc(0, 0, 640, 200, 0) +
                             code_stream_data(8, full_table_codes(100)),
                         Ending::kTrailer));
  // Images whose codes run out at their block terminators, without end codes: the walk goes
  // on with the next block, and reaches the trailer. Image flags 0x40: interlaced.
  const std::vector<uint8_t> no_end_code = pixels_data(8, 2, {.end_code = false});
  files.push_back(gif89a("gif89a-images-without-end-codes",
                         image_desc(0, 0, 4, 2, 0) + no_end_code + control_bytes(0x08, 2, 0) +
                             image_desc(2, 1, 640, 3, 0x40) +
                             pixels_data(700, 2, {.end_code = false}) + image,
                         Ending::kTrailer));
  // 2 0: code size 2, at once the block terminator: no codes at all.
  files.push_back(gif89a("gif89a-image-without-codes",
                         image_desc(0, 0, 4, 2, 0) + std::vector<uint8_t>{2, 0} + image,
                         Ending::kTrailer));
  // The screen's sort flag: 0x89 = 0b1_000_1_001, sorted, a map of 2^2 entries; the image's:
  // 0xA1 = 0b1_0_1_00_001, a local map of 2^2 entries, sorted.
  files.push_back({"gif89a-sort-flags",
                   header89(0x89) + map_bytes(4) + image_desc(0, 0, 4, 2, 0xA1) + map_bytes(4) +
                       pixels_data(8) + kTrailer,
                   Ending::kTrailer, false, static_cast<std::size_t>(-1), true});
  // The trailer where the code size is due.
  files.push_back({"gif89a-image-followed-by-the-trailer",
                   header89(0x81) + map_bytes(4) + image_desc(0, 0, 4, 2, 0) + kTrailer,
                   Ending::kSilent, false, static_cast<std::size_t>(-1), true});
  return files;
}

std::vector<uint8_t> end_code_inside_the_data() {
  std::vector<uint8_t> data{2, 200, 0x4C, 0x01};
  data.insert(data.end(), 198, 0x17);
  data.push_back(0);
  return data;
}
