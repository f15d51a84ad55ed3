#include "gif/gifreade.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "gif/bytereader.h"
#include "gif/gifbase.h"

bool Gif89aAccepted = false;
bool Gif89aSignatureRead = false;
uint8_t Descriptor_Flags = 0;

namespace {

template <std::size_t N>
[[gnu::always_inline]] inline bool read_record(ByteSource get_byte,
                                               std::array<uint8_t, N>& record) {
  for (uint8_t& byte : record) {
    const int16_t value = get_byte();
    if (value < 0) return false;
    byte = static_cast<uint8_t>(value);
  }
  return true;
}

uint16_t word_at(const uint8_t* bytes) {
  return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

// 1 shifted left by the bits per pixel in a 16-bit word. GIF87a reserves bit 3 and it is read
// as a fourth size bit: 512 to 16384 for 9 to 14 bits, -32768 for 15 and 0 for 16. A GIF89a
// file uses bit 3 of the screen flags and bit 5 of the image flags as sort flags, and its size
// is the low three bits alone.
int16_t color_count(uint8_t flags) {
  const unsigned size_bits = Gif89aSignatureRead ? 0x07u : 0x0Fu;
  const unsigned bits_per_pixel = (flags & size_bits) + 1;
  return static_cast<int16_t>(static_cast<uint16_t>(1u << bits_per_pixel));
}

// Byte by byte, so that upper and lower case differ.
bool signature_is(const std::array<uint8_t, kScreenDescBytes>& record,
                  const std::array<char, 7>& signature) {
  for (int i = 0; i < 6; ++i) {
    if (record[i] != static_cast<uint8_t>(signature[i])) return false;
  }
  return true;
}

// The same from the byte reader: the bytes that its buffer already holds are taken many at a
// time, which are the bytes that as many calls would give, and a byte it does not hold yet
// comes through a call. An entry is stored once all its bytes are in, as one by one.
int16_t read_buffered_color_map(int16_t count, ColorMapEntry* color_map, int16_t capacity) {
  constexpr int kEntryBytes = sizeof(ColorMapEntry);
  // The bytes of an entry begun before, then those just taken.
  std::array<uint8_t, kEntryBytes * 256 + kEntryBytes - 1> bytes;
  int32_t begun = 0, entry = 0;
  for (int32_t left = kEntryBytes * int32_t{count}; left > 0;) {
    const auto most = static_cast<int16_t>(std::min<int32_t>(left, kEntryBytes * 256));
    int16_t taken = Take_Buffered(bytes.data() + begun, most);
    if (taken == 0) {
      const int16_t value = Get_Code();
      if (value < 0) return kDescFailed;
      bytes[static_cast<std::size_t>(begun)] = static_cast<uint8_t>(value);
      taken = 1;
    }
    left -= taken;
    const int32_t in = begun + taken, whole = in / kEntryBytes;
    const int32_t stored = std::clamp<int32_t>(capacity - entry, 0, whole);
    if (stored > 0) {
      std::memcpy(color_map + entry, bytes.data(), static_cast<std::size_t>(kEntryBytes * stored));
    }
    entry += whole;
    begun = in % kEntryBytes;
    std::memmove(bytes.data(), bytes.data() + kEntryBytes * whole, static_cast<std::size_t>(begun));
  }
  return kDescRead;
}

// Reads count entries, storing the first capacity of them.
[[gnu::always_inline]] inline int16_t read_color_map(ByteSource get_byte, int16_t count,
                                                     ColorMapEntry* color_map, int16_t capacity) {
  if (count <= 0) return kDescRead;
  if (get_byte == Get_Code) return read_buffered_color_map(count, color_map, capacity);
  for (int16_t i = 0; i < count; ++i) {
    std::array<uint8_t, 3> entry;
    if (!read_record(get_byte, entry)) return kDescFailed;
    if (i < capacity) color_map[i] = ColorMapEntry{entry[0], entry[1], entry[2]};
  }
  return kDescRead;
}

}  // namespace

int16_t ReadScreenDesc(ByteSource get_byte, uint16_t* width, uint16_t* height,
                       uint16_t* color_resolution, uint16_t* background, int16_t* num_colors,
                       ColorMapEntry* color_map, int16_t capacity) {
  std::array<uint8_t, kScreenDescBytes> record;
  Gif89aSignatureRead = false;
  Descriptor_Flags = 0;
  if (!read_record(get_byte, record)) return kDescFailed;
  if (!signature_is(record, GIFsignature)) {
    if (!Gif89aAccepted || !signature_is(record, GIF89signature)) return kDescFailed;
    Gif89aSignatureRead = true;
  }
  const uint8_t flags = record[10];
  Descriptor_Flags = flags;
  *width = word_at(&record[6]);
  *height = word_at(&record[8]);
  *color_resolution = static_cast<uint16_t>(((flags & 0x70) >> 4) + 1);
  *num_colors = color_count(flags);
  *background = record[11];
  if ((flags & kMapPresentFlag) == 0) {
    *num_colors = 0;
    return kDescRead;
  }
  return read_color_map(get_byte, *num_colors, color_map, capacity);
}

int16_t ReadImageDesc(ByteSource get_byte, uint16_t* left, uint16_t* top, uint16_t* width,
                      uint16_t* height, uint16_t* interlaced, int16_t* num_colors,
                      ColorMapEntry* color_map, int16_t capacity) {
  std::array<uint8_t, kImageDescBytes> record;
  Descriptor_Flags = 0;
  if (!read_record(get_byte, record)) return kDescFailed;
  const uint8_t flags = record[8];
  Descriptor_Flags = flags;
  *left = word_at(&record[0]);
  *top = word_at(&record[2]);
  *width = word_at(&record[4]);
  *height = word_at(&record[6]);
  *num_colors = color_count(flags);
  *interlaced = (flags & kInterlacedFlag) ? 1 : 0;
  if ((flags & kMapPresentFlag) == 0) {
    *num_colors = 0;
    return kDescRead;
  }
  return read_color_map(get_byte, *num_colors, color_map, capacity);
}

void reset_descriptor_readers() {
  Gif89aAccepted = false;
  Gif89aSignatureRead = false;
  Descriptor_Flags = 0;
}
