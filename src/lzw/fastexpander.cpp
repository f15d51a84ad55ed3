#include "lzw/fastexpander.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "lzw/expander.h"
#include "raster/geometry.h"
#include "raster/putpixel.h"
#include "raster/runplacer.h"
#include "viewer/bytereader.h"
#include "viewer/colormap.h"
#include "viewer/driver.h"

namespace {

constexpr unsigned kTailBytes = 8;

// A string of the table is kept as its last one to eight characters and the entry that holds
// the characters before them, whose length is a multiple of eight: decoding takes one step
// along the links per eight characters, and every step writes one whole word in its place.
// The fields live in arrays of their own, so that the two read for every code (the length
// and the first character) stay in the nearest cache.
std::array<uint64_t, kTableEntries> tails;  // the tail, its first character in the lowest byte
std::array<uint16_t, kTableEntries> heads;  // the entry whose string precedes the tail
// Characters in the whole string (1 to 4,096), and the string's first character above them.
std::array<uint32_t, kTableEntries> shapes;

constexpr uint32_t shape_of(uint32_t length, uint8_t first) {
  return length | uint32_t{first} << 16;
}
constexpr uint32_t length_of(uint32_t shape) {
  return shape & 0xFFFF;
}
constexpr uint8_t first_of(uint32_t shape) {
  return static_cast<uint8_t>(shape >> 16);
}

// The string buffers take a whole word at any character's place.
inline void store_word(uint8_t* to, uint64_t characters) {
  if constexpr (std::endian::native == std::endian::big) characters = __builtin_bswap64(characters);
  std::memcpy(to, &characters, kTailBytes);
}

// A string that does not fit the rest of the picture row is decoded here first.
std::array<uint8_t, kTableEntries + kTailBytes> string_buffer;

// The current picture row as colour indexes, from its first column; the run placer has drawn
// the first row_placed of the columns decoded so far. Columns from row_shown on cannot
// reach the screen and are not written.
std::array<uint8_t, 0x10000 + kTailBytes> row_buffer;
uint32_t row_width = 0, row_shown = 0, row_placed = 0;

uint8_t* row_start() {
  return row_buffer.data();
}

// Without "-c" a character is drawn only in its first display colour, so the table holds that
// colour in its place and the run placer needs no look-up per pixel.
bool strings_of_colours = false;

inline uint8_t root_character(int c) {
  const uint8_t index = static_cast<uint8_t>(c);
  return strings_of_colours ? ColrMap[index].first : index;
}

void set_roots(int16_t clear_code) {
  for (int16_t c = 0; c < clear_code; ++c) {
    const uint8_t character = root_character(c);
    tails[c] = character;
    heads[c] = 0;
    shapes[c] = shape_of(1, character);
  }
}

// The new entry: the string of `prefix` followed by `character`.
inline void make_entry(int entry, int prefix, uint8_t character) {
  const uint32_t shape = shapes[prefix];
  const uint32_t in_tail = length_of(shape) % kTailBytes;
  // A prefix whose tail is full becomes the head of a new one-character tail.
  const uint64_t kept = in_tail != 0 ? tails[prefix] : 0;
  tails[entry] = kept | uint64_t{character} << (8 * in_tail);
  heads[entry] = static_cast<uint16_t>(in_tail != 0 ? heads[prefix] : prefix);
  shapes[entry] = shape + 1;
}

// Writes the string of `code`, `length` characters, from `start` on; up to seven bytes after
// its end may be overwritten.
inline void write_string(int code, uint8_t* start, uint32_t length) {
  uint32_t whole_words = (length - 1) / kTailBytes;
  uint8_t* at = start + kTailBytes * whole_words;
  uint32_t entry = static_cast<uint32_t>(code);
  store_word(at, tails[entry]);
  while (whole_words-- > 0) {
    entry = heads[entry];
    at -= kTailBytes;
    store_word(at, tails[entry]);
  }
}

// Hands the decoded columns of the row that are not yet drawn, up to `filled`, to the run
// placer.
void place_decoded(uint32_t filled) {
  Put_Run(row_start() + row_placed, filled - row_placed);
  row_placed = filled;
}

// Characters added to the row from column `filled` on, piece by piece, ending rows on the way.
// Returns the new fill.
__attribute__((noinline)) uint32_t add_characters(const uint8_t* characters, uint32_t count,
                                                  uint32_t filled) {
  while (count > 0) {
    const uint32_t taken = std::min(count, row_width - filled);
    if (filled < row_shown) {
      std::memcpy(row_start() + filled, characters, std::min(taken, row_shown - filled));
    }
    filled += taken;
    characters += taken;
    count -= taken;
    if (filled == row_width) {
      place_decoded(filled);
      filled = row_placed = 0;
    }
  }
  return filled;
}

// A string that reaches the end of the row: decoded apart, then added piece by piece.
__attribute__((noinline)) uint32_t add_string_across_rows(int16_t code, uint32_t filled) {
  const uint32_t length = length_of(shapes[code]);
  write_string(code, string_buffer.data(), length);
  return add_characters(string_buffer.data(), length, filled);
}

// Picture columns of a row, from its first, beyond which no screen pixel can land on the
// screen: a bound that errs on the side of more.
uint32_t shown_columns() {
  if (LeftEdge >= kScreenColumns) return 0;
  const uint32_t room = kScreenColumns - LeftEdge;
  uint32_t columns;
  switch (VMode & (kColorsOption | kHalfWidthOption)) {
    case 0:
      columns = room;
      break;
    case kColorsOption:
      columns = room / 2 + 1;
      break;
    case kHalfWidthOption:
      columns = 2 * room + 2;
      break;
    default:
      columns = room + 2;
      break;
  }
  return std::min(columns, row_width);
}

// The byte reader may read the file during this refill of the code window (up to 64 data
// bytes, each perhaps after a count byte): the decoded pixels must be in video memory by then.
__attribute__((noinline)) int16_t refill_and_next_code(uint32_t filled) {
  if (buf_count - buf_index < 2 * kCodeWindowBytes) {
    place_decoded(filled);
    Flush_Staged_Row();
  }
  return Next_Code();
}

// Window bytes from byte_index on, the first lowest; codes start at byte 60 at the latest.
inline uint32_t window_bits_at(int byte_index) {
  uint32_t bits;
  std::memcpy(&bits, Code_Window.data() + byte_index, sizeof bits);
  if constexpr (std::endian::native == std::endian::big) bits = __builtin_bswap32(bits);
  return bits;
}

// The codes of Expand_Data's decoding, with its rules for damaged data; the code reader's
// state is kept in locals between refills, which Next_Code does.
uint32_t Decode_Runs(int16_t root_size, int16_t* result) {
  set_roots(Clear_Code);
  const uint32_t width = row_width;
  const uint32_t shown = row_shown;
  uint32_t filled = 0;
  int bit_offset = Bit_Offset;
  int window_bits = Window_Data_Bits;
  int code_size = Code_Size;
  int next_free = Next_Free;
  int size_limit = Size_Limit;
  int clear_code = Clear_Code;
  int end_code = End_Code;
  int prev_code = 0;
  // The first character of the string last added; a full word, since a spilled byte read
  // back as a word would wait on its store.
  uint32_t first_char = 0;
  // The highest code that names a string: Next_Free once a run has begun, and -1 before its
  // first code, so that one comparison sends every code that is not a string aside.
  int decodable = -1;
  constexpr int kCodesEnded = 0x10000;  // Next_Code's -1, beyond every code
  for (;;) {
    int c;
    const int byte_index = bit_offset >> 3;
    if (byte_index < kWindowRefillByte && bit_offset + code_size <= window_bits) {
      c = static_cast<int>((window_bits_at(byte_index) >> (bit_offset & 7)) &
                           Code_Masks[code_size]);
      bit_offset += code_size;
    } else {
      Bit_Offset = static_cast<int16_t>(bit_offset);
      Code_Size = static_cast<int16_t>(code_size);
      c = byte_index >= kWindowRefillByte ? refill_and_next_code(filled) : Next_Code();
      if (c < 0) c = kCodesEnded;
      bit_offset = Bit_Offset;
      window_bits = Window_Data_Bits;
    }
    if (c > decodable || static_cast<unsigned>(c - clear_code) <= 1) {
      if (c == kCodesEnded) {
        *result = kNoMoreCodes;
        break;
      }
      if (c == end_code) {
        *result = kImageEnded;
        break;
      }
      if (c == clear_code) {
        Init_Codes(root_size);
        code_size = Code_Size;
        next_free = Next_Free;
        size_limit = Size_Limit;
        clear_code = Clear_Code;
        end_code = End_Code;
        decodable = -1;
      } else if (decodable < 0 && c < clear_code) {
        // A run begins with a root code; any other code there names no string and is dropped.
        prev_code = c;
        decodable = next_free;
        const uint8_t character = root_character(c);
        first_char = character;
        filled = add_characters(&character, 1, filled);
      }
      // A code above Next_Free names no string yet: it is dropped, and no entry is made.
      continue;
    }
    // The code that names the entry it makes: the previous string and its first character.
    const bool names_new_entry = c == next_free;
    const uint32_t shape = names_new_entry ? shapes[prev_code] + 1 : shapes[c];
    const uint8_t character = static_cast<uint8_t>(names_new_entry ? first_char : first_of(shape));
    // A full table takes no more entries; its codes are decoded as it stands.
    if (next_free < kTableEntries) {
      make_entry(next_free, prev_code, character);
      decodable = ++next_free;
    }
    first_char = first_of(shape);
    const uint32_t length = length_of(shape);
    if (filled + length < width) {
      if (filled < shown) write_string(c, row_start() + filled, length);
      filled += length;
    } else {
      filled = add_string_across_rows(static_cast<int16_t>(c), filled);
    }
    prev_code = c;
    if (next_free >= size_limit && code_size < kMaxCodeSize) {
      ++code_size;
      size_limit *= 2;
    }
  }
  Bit_Offset = static_cast<int16_t>(bit_offset);
  Code_Size = static_cast<int16_t>(code_size);
  Next_Free = static_cast<int16_t>(next_free);
  Size_Limit = static_cast<int16_t>(size_limit);
  return filled;
}

}  // namespace

int16_t Expand_Data_Runs() {
  const int16_t root_size = Get_Code();
  if (root_size < 0) return kNoMoreCodes;
  if (root_size < kMinRootSize || root_size > kMaxRootSize) return kBadCodeSize;
  Init_Codes(root_size);
  Start_Codes();
  strings_of_colours = (VMode & kColorsOption) == 0;
  Start_Run_Image(strings_of_colours);
  row_width = uint32_t{RightEdge} - LeftEdge + 1;
  row_shown = shown_columns();
  row_placed = 0;
  int16_t result = kImageEnded;
  place_decoded(Decode_Runs(root_size, &result));
  Flush_Staged_Row();
  return result;
}
