#include "lzw/fastexpander.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "color/colormap.h"
#include "gif/bytereader.h"
#include "gif/viewing.h"
#include "lzw/expander.h"
#include "raster/geometry.h"
#include "raster/putpixel.h"
#include "raster/runplacer.h"

namespace {

constexpr unsigned kTailBytes = 8;

// While the output of the whole image fits its store, a code's string is copied from where it
// first appeared there: the previous code's string followed by the next code's first character.
// Each entry is that place above its length, in one word; the roots' characters lie in a place
// of their own beyond the output. The clear and end codes carry a length that no string has, so
// that the test for a string that needs care also finds them. Each entry's prefix, the entry one
// character shorter, is kept too, so that the tails below can be made from the output where the
// copying stops. Each array has a spare place beyond the table, where the entries of a full
// table are made and left: no code names it. They are defined with the output, below.
//
// Otherwise a string of the table is kept as its last one to eight characters and the entry
// that holds the characters before them, whose length is a multiple of eight: decoding takes one
// step along the links per eight characters, and every step writes one whole word in its place.
// The rest of an entry is one word, so that one load gives all a code needs: the string's
// length less one (no string is longer than the table), the entry before its tail, and its
// first character, with the clear and end codes' length as above.
struct Strings {
  std::array<uint64_t, kTableEntries + 1> tails;  // the tail, its first character lowest
  // The next free entry's link holds the previous code's until the entry is made, so that a
  // code naming that entry finds the previous string's first character there.
  std::array<uint32_t, kTableEntries + 1> links;
};
Strings strings;

constexpr uint32_t kLengthBits = 0xFFF, kHeadBits = 0xFFF000;
constexpr uint32_t kWordsBits = kLengthBits & ~(kTailBytes - 1);
constexpr uint32_t kNoStringLength = kLengthBits;  // length 4,096: the clear and end codes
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

// Strings of more than a word are copied from the output in pieces of this many characters.
constexpr uint32_t kCopyPiece = 16;

// The decoded output as colour indexes: while copying, the whole image from its first pixel,
// else only the current row, from the start. Positions in it count from its start. The roots'
// characters follow it, at kRootsStart, while copying.
constexpr uint32_t kOutputBytes = 1 << 20;
constexpr uint32_t kRootsStart = kOutputBytes + kCopyPiece;
constexpr uint32_t kRoots = 1 << kMaxRootSize;  // root codes, whose characters are their low bytes
// The copied entries, with the output that their places point into.
struct CopiedStrings {
  std::array<uint64_t, kTableEntries + 1> places;
  std::array<uint16_t, kTableEntries + 1> prefixes;
  // On a cache line's start, where every row decoded by tails begins: 16 bytes into a line,
  // where the entries before it leave it, flat16-1920x1080 with "-c" took 4 to 8% longer.
  alignas(64) std::array<uint8_t, kRootsStart + kRoots + kCopyPiece> output;
};
CopiedStrings copied;
auto& output = copied.output;

constexpr uint64_t place_of(uint32_t origin, uint32_t length) {
  return uint64_t{origin} << 32 | length;
}
constexpr uint32_t origin_in(uint64_t place) {
  return static_cast<uint32_t>(place >> 32);
}
constexpr uint32_t length_in(uint64_t place) {
  return static_cast<uint32_t>(place);
}

// A string that does not fit the rest of the picture row is decoded here first.
std::array<uint8_t, kTableEntries + kCopyPiece> string_buffer;

// The run placer has drawn the output up to row_placed. Decoding by tails, the output holds
// the current row alone, from its start to row_end; strings ending before in_place_end neither
// end the row nor reach columns that are not written, which are those from written_end on:
// the columns beyond which nothing reaches the screen (row_shown).
uint32_t row_width = 0, row_shown = 0;
uint32_t row_end = 0, row_placed = 0, written_end = 0, in_place_end = 0;

void start_row() {
  row_placed = 0;
  row_end = row_width;
  written_end = row_shown;
  // No later than a string of the clear and end codes' length could reach from the row's
  // start, so that the in-place test also sends them aside.
  in_place_end = std::min({row_end, written_end, length_of(kNoStringLength)});
}

// Without "-c" a character is drawn only in its first display colour, so the table holds that
// colour in its place and the run placer needs no look-up per pixel.
bool strings_of_colours = false;

inline uint8_t root_character(std::ptrdiff_t c) {
  const uint8_t index = static_cast<uint8_t>(c);
  return strings_of_colours ? ColrMap[index].first : index;
}

void set_copied_roots(int16_t clear_code) {
  for (int16_t c = 0; c < clear_code; ++c) {
    output[kRootsStart + c] = root_character(c);
    copied.places[c] = place_of(kRootsStart + c, 1);
  }
  copied.places[clear_code] = copied.places[clear_code + 1] =
      place_of(0, length_of(kNoStringLength));
}

void set_tail_roots(int16_t clear_code) {
  for (int16_t c = 0; c < clear_code; ++c) {
    const uint8_t character = root_character(c);
    strings.tails[c] = character;
    strings.links[c] = link_of(1, 0, character);
  }
  strings.links[clear_code] = strings.links[clear_code + 1] = kNoStringLength;
}

// Makes `entry` of the tails: the string of `prefix`, whose link is given, and `last`.
inline void make_tail_entry(std::ptrdiff_t entry, std::ptrdiff_t prefix, uint32_t prefix_link,
                            uint8_t last) {
  const uint32_t longer = prefix_link + 1;
  const uint32_t in_tail = longer % kTailBytes;
  // A prefix whose tail is full becomes the head of a new one-character tail.
  const uint64_t kept = in_tail != 0 ? strings.tails[prefix] : 0;
  strings.tails[entry] = kept | uint64_t{last} << (8 * in_tail);
  strings.links[entry] =
      in_tail != 0 ? longer : (longer & ~kHeadBits) | static_cast<uint32_t>(prefix) << 12;
}

// The tails of the entries made before `entries_end`, as decoding by tails would have made them,
// from the copied entries and the output, which holds each entry's string at its place.
void make_tails_from_output(std::ptrdiff_t entries_end) {
  set_tail_roots(Clear_Code);
  const std::ptrdiff_t end = std::min<std::ptrdiff_t>(entries_end, kTableEntries);
  for (std::ptrdiff_t entry = Clear_Code + 2; entry < end; ++entry) {
    const uint64_t place = copied.places[entry];
    const uint32_t last = origin_in(place) + length_in(place) - 1;
    const uint16_t prefix = copied.prefixes[entry];
    make_tail_entry(entry, prefix, strings.links[prefix], output[last]);
  }
}

// Writes the string whose last tail and link are given, from `start` on, but for (some of) its
// first `unneeded` characters; up to seven bytes after its end may be overwritten.
inline void write_from_tails(uint64_t tail, uint32_t link, uint8_t* start, uint32_t unneeded = 0) {
  uint8_t* at = start + (link & kWordsBits);
  store_word(at, tail);
  uint32_t entry = head_of(link);
  while (at > start + unneeded) {
    at -= kTailBytes;
    store_word(at, strings.tails[entry]);
    entry = head_of(strings.links[entry]);
  }
}

// Writes the string whose tail and link are given at output position `at`. A string of up to
// eight characters, the most common, is its tail alone.
inline void write_string(uint64_t tail, uint32_t link, uint32_t at) {
  uint8_t* const start = output.data() + at;
  if ((link & kWordsBits) == 0) [[likely]] {
    store_word(start, tail);
  } else {
    write_from_tails(tail, link, start);
  }
}

// Copies a string from where it first appeared, piece by piece from its start; up to
// kCopyPiece - 1 bytes after its end may be overwritten. The copy may overlap its source: the
// source ends before the copy starts, but for the last character of a code that names the entry
// just made, which is the copy's own first and is written apart.
inline void copy_from_output(uint32_t origin, uint32_t length, uint8_t* to) {
  const uint8_t* from = output.data() + origin;
  for (uint32_t done = 0; done < length; done += kCopyPiece) {
    // Each piece is read whole before it is written: its source and its place may overlap.
    uint8_t piece[kCopyPiece];
    std::memcpy(piece, from + done, kCopyPiece);
    std::memcpy(to + done, piece, kCopyPiece);
  }
}

// Copies the string of `length` characters at `origin` to output position `at`: a string of up
// to eight characters in one word, up to seven bytes beyond it overwritten.
inline void copy_string(uint32_t origin, uint32_t length, uint32_t at) {
  if (length <= kTailBytes) [[likely]] {
    uint64_t characters;
    std::memcpy(&characters, output.data() + origin, sizeof characters);
    std::memcpy(output.data() + at, &characters, sizeof characters);
  } else {
    copy_from_output(origin, length, output.data() + at);
  }
}

// Hands the decoded columns of the row that are not yet drawn, up to output position
// `filled`, to the run placer.
void place_decoded(uint32_t filled) {
  Put_Run(output.data() + row_placed, filled - row_placed);
  row_placed = filled;
}

// Characters added to the output from position `filled` on, piece by piece, ending rows on
// the way. Returns the new position.
__attribute__((noinline)) uint32_t add_characters(const uint8_t* characters, uint32_t count,
                                                  uint32_t filled) {
  while (count > 0) {
    const uint32_t taken = std::min(count, row_end - filled);
    if (filled < written_end) {
      std::memcpy(output.data() + filled, characters, std::min(taken, written_end - filled));
    }
    filled += taken;
    characters += taken;
    count -= taken;
    if (filled == row_end) {
      place_decoded(filled);
      start_row();
      filled = 0;
    }
  }
  return filled;
}

// A string that reaches the end of the row: decoded apart, then added piece by piece.
__attribute__((noinline)) uint32_t add_string_across_rows(uint64_t tail, uint32_t link,
                                                          uint32_t filled) {
  // From columns that are not written, only the characters beyond the row's end are needed.
  const uint32_t unneeded = filled < written_end ? 0 : row_end - filled;
  write_from_tails(tail, link, string_buffer.data(), unneeded);
  return add_characters(string_buffer.data(), length_of(link), filled);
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

constexpr int kCodesEnded = 0x10000;  // Next_Code's -1, beyond every code

// A code that does not lie whole in the window before its refill byte, read by Next_Code from
// the code reader's state as the decoding loop hands it over.
__attribute__((noinline)) int next_code_at_window_end(uint32_t filled) {
  const int c = Bit_Offset >> 3 >= kWindowRefillByte ? refill_and_next_code(filled) : Next_Code();
  return c < 0 ? kCodesEnded : c;
}

// The refill of the code window in its usual case, as Next_Code makes it: the byte reader's
// buffer holds the bytes that fill the window, from the current sub-block and perhaps the
// start of the next (whose count byte is not 0 and covers the rest), so the file is not read.
// The window's last 64 - byte_index bytes move to its front and the next byte_index data
// bytes follow them. False, with nothing done, in every other case.
__attribute__((noinline)) bool refill_from_buffer(std::ptrdiff_t byte_index) {
  static_assert(kCodeWindowBytes == 64 && kWindowRefillByte >= 61);
  // Offsets marked as the image's last bytes lie far beyond the window.
  if (byte_index >= kCodeWindowBytes) return false;
  const std::ptrdiff_t held = std::min<std::ptrdiff_t>(buf_count, kBufferBytes) - buf_index;
  const std::ptrdiff_t in_block = Block_Left;
  const uint8_t* const from = gif_buffer.data() + buf_index;
  // The data bytes of the next sub-block that the window takes, after its count byte.
  std::ptrdiff_t from_next = 0, next_count = 0;
  if (in_block < byte_index) {
    if (held <= byte_index) return false;
    next_count = from[in_block];
    from_next = byte_index - in_block;
    if (next_count < from_next) return false;  // the end of the data, or a short sub-block
  } else if (held < byte_index) {
    return false;
  }
  const std::ptrdiff_t kept = kCodeWindowBytes - byte_index;
  // The kept bytes (three at most) to the front, by the window's last word: the bytes beyond
  // them are filled next.
  constexpr std::ptrdiff_t kLastWordByte = kCodeWindowBytes - 4;
  uint32_t last_word;
  std::memcpy(&last_word, Code_Window.data() + kLastWordByte, sizeof last_word);
  if constexpr (std::endian::native == std::endian::big) last_word = __builtin_bswap32(last_word);
  last_word >>= 8 * (byte_index - kLastWordByte);
  if constexpr (std::endian::native == std::endian::big) last_word = __builtin_bswap32(last_word);
  std::memcpy(Code_Window.data(), &last_word, sizeof last_word);
  // The byte_index bytes that follow in the buffer, 61 to 63 of them, as two overlapping
  // halves of the window; then the next sub-block's bytes over its count byte and beyond.
  std::memcpy(Code_Window.data() + kept, from, kCodeWindowBytes / 2);
  std::memcpy(Code_Window.data() + kCodeWindowBytes / 2, from + byte_index - kCodeWindowBytes / 2,
              kCodeWindowBytes / 2);
  if (from_next == 0) {
    buf_index = static_cast<int16_t>(buf_index + byte_index);
    Block_Left = static_cast<int16_t>(in_block - byte_index);
  } else {
    std::memcpy(Code_Window.data() + kept + in_block, from + in_block + 1,
                static_cast<std::size_t>(from_next));
    buf_index = static_cast<int16_t>(buf_index + byte_index + 1);
    Block_Left = static_cast<int16_t>(next_count - from_next);
  }
  return true;
}

// Window bytes from byte_index on, the first lowest; codes start at byte 60 at the latest.
inline uint32_t window_bits_at(std::ptrdiff_t byte_index) {
  uint32_t bits;
  std::memcpy(&bits, Code_Window.data() + byte_index, sizeof bits);
  if constexpr (std::endian::native == std::endian::big) bits = __builtin_bswap32(bits);
  return bits;
}

// While copying, the output is written in stretches that end no later than a string of the
// clear and end codes' length could reach from the stretch's start, so that the in-place test
// also sends them aside, and no later than kCopyEnd, from before which any string fits the
// output. Rows are not ended one by one: the pixels decoded are drawn, many rows at a time,
// before the file may be read and at the image's end.
constexpr uint32_t kCopyEnd = kOutputBytes - kTableEntries;

void start_stretch(uint32_t filled) {
  in_place_end = std::min(filled + length_of(kNoStringLength), kCopyEnd);
}

// Where the copying reaches kCopyEnd (damaged data run on, or an image of nearly a mebibyte):
// the tails of the entries made before `entries_end` are made from the output, every pixel
// decoded is drawn, and from then on the output holds the current row alone, as for a larger
// image. Returns the position in it, the column reached.
__attribute__((noinline)) uint32_t stop_copying(std::ptrdiff_t entries_end, uint32_t filled) {
  make_tails_from_output(entries_end);
  place_decoded(filled);
  start_row();
  row_placed = filled % row_width;
  return row_placed;
}

// How a decoding of an image's codes stops: with the image (its result given), or where the
// copying stops: decoding goes on by tails from the code given.
constexpr std::ptrdiff_t kNoCode = -1;
std::ptrdiff_t resumed_code = kNoCode;

// The codes of Expand_Data's decoding, with its rules for damaged data; the code reader's
// state is kept in locals between refills, which Next_Code does. Copying strings from the
// output, or by tails; by tails it may go on from `resume_code`, the last code decoded by
// copying, with the table, the code reader and the output position as copying left them.
// Returns the output position reached.
template <bool kCopying>
uint32_t Decode_Runs(int16_t root_size, int16_t* result, uint32_t filled,
                     std::ptrdiff_t resume_code) {
  if (resume_code == kNoCode) {
    if constexpr (kCopying) {
      set_copied_roots(Clear_Code);
    } else {
      set_tail_roots(Clear_Code);
    }
  }
  std::ptrdiff_t code_size = Code_Size;
  uint32_t code_mask = Code_Masks[code_size];
  // The bit offset, pushed beyond the refill byte while the window holds the image's last data
  // bytes, whose codes Next_Code reads one at a time; before that, every code that starts
  // before the refill byte lies whole in the window.
  constexpr int kLastFastOffset = kWindowRefillByte * 8 - 1;
  constexpr int kLastBytesMark = 1024;
  static_assert(kLastFastOffset + kMaxCodeSize <= kCodeWindowBytes * 8);
  const auto marked = [](std::ptrdiff_t offset) -> std::ptrdiff_t {
    return Window_Data_Bits < kCodeWindowBytes * 8 ? offset + kLastBytesMark : offset;
  };
  std::ptrdiff_t bit_offset = marked(Bit_Offset);
  std::ptrdiff_t next_free = Next_Free;
  // Where the code size grows, or at twelve bits, where the table is full.
  const auto growth_at = [&code_size]() __attribute__((always_inline))->std::ptrdiff_t {
    return std::ptrdiff_t{1} << code_size;
  };
  std::ptrdiff_t grow_at = growth_at();
  const auto code_at = [&](std::ptrdiff_t offset) __attribute__((always_inline))->std::ptrdiff_t {
    const std::ptrdiff_t c = (window_bits_at(offset >> 3) >> (offset & 7)) & code_mask;
    bit_offset = offset + code_size;
    return c;
  };
  const auto read_code = [&]() __attribute__((always_inline))->std::ptrdiff_t {
    if (bit_offset <= kLastFastOffset) [[likely]]
      return code_at(bit_offset);
    if (refill_from_buffer(bit_offset >> 3)) return code_at(bit_offset & 7);
    Bit_Offset = static_cast<int16_t>(bit_offset % kLastBytesMark);
    Code_Size = static_cast<int16_t>(code_size);
    const int c = next_code_at_window_end(filled);
    bit_offset = marked(Bit_Offset);
    return c;
  };
  const auto clear_table = [&]() __attribute__((always_inline)) {
    Init_Codes(root_size);
    code_size = Code_Size;
    code_mask = Code_Masks[code_size];
    next_free = Next_Free;
    grow_at = growth_at();
  };
  // Leaves the code reader's state as Expand_Data would.
  const auto leave = [&]() __attribute__((always_inline)) {
    Bit_Offset = static_cast<int16_t>(bit_offset % kLastBytesMark);
    Code_Size = static_cast<int16_t>(code_size);
    Next_Free = static_cast<int16_t>(next_free);
    Size_Limit = static_cast<int16_t>(1 << code_size);
    return filled;
  };
  const auto finish = [&](int16_t ending) __attribute__((always_inline)) {
    *result = ending;
    return leave();
  };
  const auto codes_ended = [&]() __attribute__((always_inline)) {
    return finish(Terminator_Read() ? kEndedAtTerminator : kNoMoreCodes);
  };
  const auto grow = [&]() __attribute__((always_inline)) {
    if (next_free >= grow_at) [[unlikely]] {
      if (code_size < kMaxCodeSize) {
        ++code_size;
        code_mask = Code_Masks[code_size];
        grow_at = growth_at();
      } else {
        // A full table takes no more entries, and its codes are decoded as it stands: once
        // it is full, each code's entry is made in the spare place and left there.
        next_free = kTableEntries;
      }
    }
  };
  for (;;) {
    std::ptrdiff_t prev_code = resume_code;
    if (resume_code == kNoCode) {
      // No run yet: the image's start, or just after a clear code.
      const std::ptrdiff_t c = read_code();
      if (c == kCodesEnded) return codes_ended();
      if (c == End_Code) return finish(kImageEnded);
      if (c == Clear_Code) {
        clear_table();
        continue;
      }
      // A run begins with a root code; any other code there names no string and is dropped.
      if (c > Clear_Code) continue;
      prev_code = c;
      if constexpr (kCopying) {
        output[filled] = root_character(c);
        ++filled;
        if (filled >= kCopyEnd) {
          resumed_code = c;
          filled = stop_copying(next_free, filled);
          return leave();
        }
        // The next free entry is made ready for the next code: this string and, as its
        // length says, one character more, which the next code writes after it.
        copied.places[next_free] = place_of(filled - 1, 1 + 1);
        copied.prefixes[next_free] = static_cast<uint16_t>(c);
      } else {
        const uint8_t character = root_character(c);
        filled = add_characters(&character, 1, filled);
      }
    }
    resume_code = kNoCode;
    if constexpr (kCopying) {
      for (;;) {
        const std::ptrdiff_t c = read_code();
        // A code above Next_Free names no string yet: it is dropped, and no entry is made.
        if (c > next_free) [[unlikely]] {
          if (c == kCodesEnded) return codes_ended();
          continue;
        }
        const uint64_t place = copied.places[c];
        const uint32_t origin = origin_in(place);
        const uint32_t length = length_in(place);
        const uint32_t start = filled;
        // The entry of this code is made when the code is decoded (it was made ready before).
        if (filled + length < in_place_end) [[likely]] {
          copy_string(origin, length, filled);
          // The code that names the entry being made ends in its own first character.
          if (c == next_free) [[unlikely]]
            output[filled + length - 1] = output[filled];
          filled += length;
        } else if (length == length_of(kNoStringLength)) {
          // The clear or the end code, which make no entry.
          if (c == End_Code) return finish(kImageEnded);
          clear_table();
          break;
        } else {
          // The end of a stretch: the string is copied in place all the same.
          copy_string(origin, length, filled);
          if (c == next_free) output[filled + length - 1] = output[filled];
          filled += length;
          if (filled >= kCopyEnd) {
            ++next_free;
            grow();
            resumed_code = c;
            filled = stop_copying(next_free, filled);
            return leave();
          }
          start_stretch(filled);
        }
        ++next_free;
        grow();
        copied.places[next_free] = place_of(start, 0) + length + 1;
        copied.prefixes[next_free] = static_cast<uint16_t>(c);
      }
    } else {
      // The previous code's link, kept rather than read again (entries never change once
      // made); its tail is read again, which costs less than keeping it.
      uint32_t prev_link = strings.links[prev_code];
      strings.links[next_free] = prev_link;
      for (;;) {
        const std::ptrdiff_t c = read_code();
        // A code above Next_Free names no string yet: it is dropped, and no entry is made.
        if (c > next_free) [[unlikely]] {
          if (c == kCodesEnded) return codes_ended();
          continue;
        }
        // The new entry is the previous string and the first character of this code's
        // string, which for the code that names the entry itself is the previous string's
        // first, held in the entry's link until now.
        make_tail_entry(next_free, prev_code, prev_link, first_of(strings.links[c]));
        ++next_free;
        const uint32_t link = strings.links[c];
        const uint64_t tail = strings.tails[c];
        const uint32_t length = length_of(link);
        if (filled + length < in_place_end) [[likely]] {
          write_string(tail, link, filled);
          filled += length;
        } else if (length == length_of(kNoStringLength)) {
          // The clear or the end code: the entry just made is taken back.
          --next_free;
          if (c == End_Code) return finish(kImageEnded);
          clear_table();
          break;
        } else if (filled + length < row_end) {
          if (filled < written_end) write_string(tail, link, filled);
          filled += length;
        } else {
          filled = add_string_across_rows(tail, link, filled);
        }
        prev_code = c;
        prev_link = link;
        grow();
        strings.links[next_free] = link;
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
  strings_of_colours = (VMode & kColorsOption) == 0;
  Start_Run_Image();
  row_width = uint32_t{RightEdge} - LeftEdge + 1;
  row_shown = shown_columns();
  // Strings are copied while the image fits the output (its rows from the geometry; with "-h"
  // they count twice), so that a larger one does not touch more memory than its rows need.
  const uint16_t drawn_rows = static_cast<uint16_t>(BottomEdge - TopEdge + 1);
  const uint32_t rows = (VMode & kHalfHeightOption) ? 2u * drawn_rows : drawn_rows;
  const bool copying = uint64_t{row_width} * rows <= kOutputBytes;
  start_row();
  int16_t result = kImageEnded;
  uint32_t filled;
  if (copying) {
    start_stretch(0);
    resumed_code = kNoCode;
    filled = Decode_Runs<true>(root_size, &result, 0, kNoCode);
    if (resumed_code != kNoCode)
      filled = Decode_Runs<false>(root_size, &result, filled, resumed_code);
  } else {
    filled = Decode_Runs<false>(root_size, &result, 0, kNoCode);
  }
  place_decoded(filled);
  Flush_Staged_Row();
  return result;
}
