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
#include "viewer/viewing.h"

namespace {

constexpr unsigned kTailBytes = 8;

// A string of the table is kept as its last one to eight characters and the entry that holds
// the characters before them, whose length is a multiple of eight: decoding takes one step
// along the links per eight characters, and every step writes one whole word in its place.
std::array<uint64_t, kTableEntries> tails;  // the tail, its first character in the lowest byte
// The rest of an entry in one word, so that one load gives all a code needs: the string's
// length less one (no string is longer than the table), the entry before its tail, and its
// first character.
std::array<uint32_t, kTableEntries> links;

constexpr uint32_t kLengthBits = 0xFFF, kHeadBits = 0xFFF000;
constexpr uint32_t link_of(uint32_t length, uint32_t head, uint8_t first) {
  return (length - 1) | head << 12 | uint32_t{first} << 24;
}
constexpr uint32_t length_of(uint32_t link) {
  return (link & kLengthBits) + 1;
}
constexpr uint32_t head_of(uint32_t link) {
  return (link & kHeadBits) >> 12;
}
constexpr uint8_t first_of(uint32_t link) {
  return static_cast<uint8_t>(link >> 24);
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
    links[c] = link_of(1, 0, character);
  }
}

// The new entry: the string of `prefix`, whose link is given, followed by `character`.
inline void make_entry(int entry, int prefix, uint32_t prefix_link, uint8_t character) {
  const uint32_t in_tail = length_of(prefix_link) % kTailBytes;
  // A prefix whose tail is full becomes the head of a new one-character tail.
  const uint64_t kept = in_tail != 0 ? tails[prefix] : 0;
  tails[entry] = kept | uint64_t{character} << (8 * in_tail);
  const uint32_t longer = prefix_link + 1;
  links[entry] =
      in_tail != 0 ? longer : (longer & ~kHeadBits) | static_cast<uint32_t>(prefix) << 12;
}

// Writes the string of `code`, `length` characters, from `start` on; up to seven bytes after
// its end may be overwritten.
inline void write_string(int code, uint8_t* start, uint32_t length) {
  uint32_t whole_words = (length - 1) / kTailBytes;
  uint8_t* at = start + kTailBytes * whole_words;
  uint32_t entry = static_cast<uint32_t>(code);
  store_word(at, tails[entry]);
  while (whole_words-- > 0) {
    entry = head_of(links[entry]);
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
  const uint32_t length = length_of(links[code]);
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
  int code_size = Code_Size;
  uint32_t code_mask = Code_Masks[code_size];
  // The last bit offset at which a whole code lies in the window before its refill byte.
  const auto last_offset_in_window = [&code_size] {
    return std::min(kWindowRefillByte * 8 - 1, Window_Data_Bits - code_size);
  };
  int last_offset = last_offset_in_window();
  int next_free = Next_Free;
  // Where the code size grows: beyond every entry once it has reached twelve bits.
  const auto growth_at = [&code_size] {
    return code_size < kMaxCodeSize ? 1 << code_size : kTableEntries + 1;
  };
  int grow_at = growth_at();
  int prev_code = 0;
  // The previous code's link, kept rather than read again: entries never change once made.
  uint32_t prev_link = 0;
  // The highest code that names a string: Next_Free once a run has begun, and -1 before its
  // first code, so that one comparison sends every code that is not a string aside.
  int decodable = -1;
  constexpr int kCodesEnded = 0x10000;  // Next_Code's -1, beyond every code
  for (;;) {
    int c;
    if (bit_offset <= last_offset) {
      c = static_cast<int>((window_bits_at(bit_offset >> 3) >> (bit_offset & 7)) & code_mask);
      bit_offset += code_size;
    } else {
      Bit_Offset = static_cast<int16_t>(bit_offset);
      Code_Size = static_cast<int16_t>(code_size);
      c = bit_offset >> 3 >= kWindowRefillByte ? refill_and_next_code(filled) : Next_Code();
      if (c < 0) c = kCodesEnded;
      bit_offset = Bit_Offset;
      last_offset = last_offset_in_window();
    }
    if (c > decodable || static_cast<unsigned>(c - Clear_Code) <= 1) {
      if (c == kCodesEnded) {
        *result = Terminator_Read() ? kEndedAtTerminator : kNoMoreCodes;
        break;
      }
      if (c == End_Code) {
        *result = kImageEnded;
        break;
      }
      if (c == Clear_Code) {
        Init_Codes(root_size);
        code_size = Code_Size;
        code_mask = Code_Masks[code_size];
        last_offset = last_offset_in_window();
        next_free = Next_Free;
        grow_at = growth_at();
        decodable = -1;
      } else if (decodable < 0 && c < Clear_Code) {
        // A run begins with a root code; any other code there names no string and is dropped.
        prev_code = c;
        prev_link = links[c];
        decodable = next_free;
        const uint8_t character = root_character(c);
        filled = add_characters(&character, 1, filled);
      }
      // A code above Next_Free names no string yet: it is dropped, and no entry is made.
      continue;
    }
    // A full table takes no more entries; its codes are decoded as it stands.
    if (next_free < kTableEntries) {
      // The new entry is the previous string and the first character of this code's string,
      // which for the code that names the entry itself is the previous string's first.
      const uint32_t named = c == next_free ? prev_link : links[c];
      make_entry(next_free, prev_code, prev_link, first_of(named));
      decodable = ++next_free;
    }
    const uint32_t link = links[c];
    const uint32_t length = length_of(link);
    if (filled + length < width) {
      if (filled < shown) write_string(c, row_start() + filled, length);
      filled += length;
    } else {
      filled = add_string_across_rows(static_cast<int16_t>(c), filled);
    }
    prev_code = c;
    prev_link = link;
    if (next_free >= grow_at) {
      ++code_size;
      code_mask = Code_Masks[code_size];
      last_offset = last_offset_in_window();
      grow_at = growth_at();
    }
  }
  Bit_Offset = static_cast<int16_t>(bit_offset);
  Code_Size = static_cast<int16_t>(code_size);
  Next_Free = static_cast<int16_t>(next_free);
  Size_Limit = static_cast<int16_t>(1 << code_size);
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
