#include "lzw/fastexpander.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "lzw/expander.h"
#include "raster/geometry.h"
#include "raster/putpixel.h"
#include "raster/runplacer.h"
#include "viewer/bytereader.h"
#include "viewer/driver.h"

namespace {

constexpr int16_t kMinRootSize = 2;
constexpr int16_t kMaxRootSize = 9;
constexpr unsigned kTailBytes = 8;

// A string of the table, kept as its last one to eight characters and the entry that holds
// the rest, so that decoding takes one step along the links per eight characters.
struct RunEntry {
  uint64_t tail;        // the last tail_length characters, in the word's highest bytes, in order
  uint16_t head;        // the entry whose string is the characters before the tail
  uint16_t length;      // characters in the whole string, 1 to 4,096
  uint8_t tail_length;  // 1 to 8
  uint8_t first;        // the string's first character
};

std::array<RunEntry, kTableEntries> run_table;

// Strings are written backwards with eight-byte stores that may reach up to seven bytes before
// their start, so every buffer keeps a margin in front.
constexpr std::size_t kMargin = kTailBytes;

// A string that does not fit the rest of the picture row is decoded here first.
std::array<uint8_t, kMargin + kTableEntries> string_buffer;

// The current picture row as colour indexes, from its first column; the run placer has drawn
// the first row_placed of the row_filled decoded so far. Columns from row_shown on cannot
// reach the screen and are not written.
std::array<uint8_t, kMargin + 0x10000> row_buffer;
uint32_t row_width = 0, row_shown = 0, row_filled = 0, row_placed = 0;

uint8_t* row_start() { return row_buffer.data() + kMargin; }

void set_roots(int16_t clear_code) {
  for (int16_t c = 0; c < clear_code; ++c) {
    const uint8_t character = static_cast<uint8_t>(c);
    run_table[c] = RunEntry{uint64_t{character} << 56, 0, 1, 1, character};
  }
}

// The new entry: the string of `prefix` followed by `character`.
inline void make_entry(int16_t entry, int16_t prefix, uint8_t character) {
  const RunEntry& from = run_table[prefix];
  RunEntry& made = run_table[entry];
  made.length = static_cast<uint16_t>(from.length + 1);
  made.first = from.first;
  if (from.tail_length < kTailBytes) {
    made.tail = (from.tail >> 8) | uint64_t{character} << 56;
    made.tail_length = static_cast<uint8_t>(from.tail_length + 1);
    made.head = from.head;
  } else {
    made.tail = uint64_t{character} << 56;
    made.tail_length = 1;
    made.head = static_cast<uint16_t>(prefix);
  }
}

// Writes the string of `code` so that it ends just before `end`; the seven bytes before its
// start may be overwritten.
inline void write_string(int16_t code, uint8_t* end, uint16_t length) {
  uint8_t* const start = end - length;
  uint16_t entry = static_cast<uint16_t>(code);
  for (;;) {
    const RunEntry& e = run_table[entry];
    std::memcpy(end - kTailBytes, &e.tail, kTailBytes);
    end -= e.tail_length;
    if (end <= start) break;
    entry = e.head;
  }
}

// Hands the decoded part of the row that is not yet drawn to the run placer.
void place_decoded() {
  Put_Run(row_start() + row_placed, row_filled - row_placed);
  row_placed = row_filled;
}

inline void end_row_if_full() {
  if (row_filled == row_width) {
    place_decoded();
    row_filled = row_placed = 0;
  }
}

// A string that runs past the end of the row, or a character written on its own: piece by
// piece, ending rows on the way.
void add_characters(const uint8_t* characters, uint32_t count) {
  while (count > 0) {
    const uint32_t taken = std::min(count, row_width - row_filled);
    if (row_filled < row_shown) {
      std::memcpy(row_start() + row_filled, characters, std::min(taken, row_shown - row_filled));
    }
    row_filled += taken;
    characters += taken;
    count -= taken;
    end_row_if_full();
  }
}

void add_string(int16_t code) {
  const uint16_t length = run_table[code].length;
  if (row_filled + length <= row_width) {
    if (row_filled < row_shown) {
      uint8_t* const start = row_start() + row_filled;
      uint64_t before;
      std::memcpy(&before, start - kTailBytes, kTailBytes);
      write_string(code, start + length, length);
      std::memcpy(start - kTailBytes, &before, kTailBytes);
    }
    row_filled += length;
    end_row_if_full();
  } else {
    uint8_t* const end = string_buffer.data() + string_buffer.size();
    write_string(code, end, length);
    add_characters(end - length, length);
  }
}

// Picture columns of a row, from its first, beyond which no screen pixel can land on the
// screen: a bound that errs on the side of more.
uint32_t shown_columns() {
  if (LeftEdge >= kScreenColumns) return 0;
  const uint32_t room = kScreenColumns - LeftEdge;
  uint32_t columns;
  switch (VMode & (kColorsOption | kHalfWidthOption)) {
    case 0: columns = room; break;
    case kColorsOption: columns = room / 2 + 1; break;
    case kHalfWidthOption: columns = 2 * room + 2; break;
    default: columns = room + 2; break;
  }
  return std::min(columns, row_width);
}

// The byte reader may read the file during the next refill of the code window (up to 64 data
// bytes, each perhaps after a count byte): the decoded pixels must be in video memory by then.
inline void show_before_a_read() {
  if ((Bit_Offset >> 3) >= kWindowRefillByte && buf_count - buf_index < 2 * kCodeWindowBytes) {
    place_decoded();
    Flush_Staged_Row();
  }
}

int16_t Decode_Runs(int16_t root_size) {
  set_roots(Clear_Code);
  bool run_started = false;
  for (;;) {
    show_before_a_read();
    const int16_t c = Next_Code();
    if (c < 0) return kNoMoreCodes;
    if (c == End_Code) return kImageEnded;
    if (c == Clear_Code) {
      Init_Codes(root_size);
      run_started = false;
    } else if (!run_started) {
      if (c < Clear_Code) {
        Prev_Code = c;
        First_Char = c;
        run_started = true;
        const uint8_t character = static_cast<uint8_t>(c);
        add_characters(&character, 1);
      }
    } else if (c <= Next_Free) {
      // The code that names the entry it makes: the previous string and its own first character.
      const uint8_t character =
          c == Next_Free ? static_cast<uint8_t>(First_Char) : run_table[c].first;
      if (Next_Free < kTableEntries) {
        make_entry(Next_Free, Prev_Code, character);
        ++Next_Free;
      }
      First_Char = run_table[c].first;
      add_string(c);
      Prev_Code = c;
      if (Next_Free >= Size_Limit && Code_Size < kMaxCodeSize) {
        ++Code_Size;
        Size_Limit = static_cast<int16_t>(Size_Limit * 2);
      }
    }
  }
}

}  // namespace

int16_t Expand_Data_Runs() {
  const int16_t root_size = Get_Code();
  if (root_size < 0) return kNoMoreCodes;
  if (root_size < kMinRootSize || root_size > kMaxRootSize) return kBadCodeSize;
  Init_Codes(root_size);
  Start_Codes();
  Start_Run_Image();
  row_width = uint32_t{RightEdge} - LeftEdge + 1;
  row_shown = shown_columns();
  row_filled = row_placed = 0;
  const int16_t result = Decode_Runs(root_size);
  place_decoded();
  Flush_Staged_Row();
  return result;
}
