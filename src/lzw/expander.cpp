#include "lzw/expander.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "gif/bytereader.h"
#include "raster/putcode.h"

int16_t Code_Size = 0, Clear_Code = 0, End_Code = 0, First_Free = 0, Next_Free = 0, Size_Limit = 0;
int16_t Bit_Offset = 0, Block_Left = 0;
std::array<uint8_t, kCodeWindowBytes> Code_Window{};
int16_t Prev_Code = 0, First_Char = 0;
int16_t Window_Data_Bits = 0;

namespace {

constexpr int16_t kWindowBits = kCodeWindowBytes * 8;

CodeTableEntry* Code_Table = nullptr;

// Once the block terminator is read nothing more is read for the image, and codes may only
// come from the data bytes that the window holds.
bool Data_Ended = false;

// Moves the unread bytes from byte_index on to the front and fills the rest of the window
// from the data sub-blocks. False when the byte source ran dry.
bool Refill_Window(int16_t byte_index) {
  const int16_t kept = static_cast<int16_t>(kCodeWindowBytes - byte_index);
  // At most three bytes, moved one at a time rather than through a library call.
  for (int16_t k = 0; k < kept; ++k) Code_Window[k] = Code_Window[byte_index + k];
  int16_t data_bytes = static_cast<int16_t>(Window_Data_Bits / 8 - byte_index);
  if (data_bytes < 0) data_bytes = 0;
  int16_t position = kept;
  while (position < kCodeWindowBytes && !Data_Ended) {
    if (Block_Left == 0) {
      const int16_t count = Get_Code();
      if (count < 0) return false;
      if (count == 0) {
        Data_Ended = true;
        break;
      }
      Block_Left = count;
    }
    // As many bytes as the sub-block and the window allow, straight from the read buffer; a
    // byte at a time through Get_Code when the buffer is due for a read.
    const int16_t wanted =
        std::min<int16_t>(Block_Left, static_cast<int16_t>(kCodeWindowBytes - position));
    int16_t taken = Take_Buffered(Code_Window.data() + position, wanted);
    if (taken == 0) {
      const int16_t byte = Get_Code();
      if (byte < 0) return false;
      Code_Window[position] = static_cast<uint8_t>(byte);
      taken = 1;
    }
    position = static_cast<int16_t>(position + taken);
    Block_Left = static_cast<int16_t>(Block_Left - taken);
    data_bytes = position;
  }
  Window_Data_Bits = static_cast<int16_t>(data_bytes * 8);
  return true;
}

// Window bytes from byte_index on as one value, the first byte lowest; a code needs the low 24
// bits at most. Codes start at byte 60 at the latest, so a four-byte load stays inside the
// window.
inline uint32_t Window_Bits_At(int16_t byte_index) {
  if constexpr (std::endian::native == std::endian::little) {
    uint32_t bits;
    std::memcpy(&bits, Code_Window.data() + byte_index, sizeof bits);
    return bits;
  } else {
    return uint32_t{Code_Window[byte_index]} | uint32_t{Code_Window[byte_index + 1]} << 8 |
           uint32_t{Code_Window[byte_index + 2]} << 16;
  }
}

void push(CodeTableEntry* table, int16_t& depth, int16_t character) {
  table[depth++].Stack_Byte = static_cast<uint8_t>(character);
}

// Hands on the string of code c, first character first, and makes the next entry. Every
// entry's Prefix is below its own number, so the walk ends and never reads an entry that was
// not written since the last clear code; it pushes at most 4,092 characters. Flattened: the
// pixel placement and the frame buffer writer are inlined into the per-pixel loop.
__attribute__((flatten)) int16_t Expand_Code(int16_t c) {
  // In a local: the byte stores of the stack and the frame buffer would otherwise make the
  // compiler fetch the table's address again for every character.
  CodeTableEntry* const table = Code_Table;
  const int16_t first_free = First_Free;
  const int16_t code_read = c;
  int16_t depth = 0;
  if (c < first_free) {
    // A pixel value: the string of one character needs no stack.
    First_Char = c;
    const int16_t stop = Put_Code(static_cast<uint8_t>(c));
    if (stop != kKeepDecoding) return stop;
  } else {
    if (c >= Next_Free) {
      push(table, depth, First_Char);
      c = Prev_Code;
    }
    while (c >= first_free) {
      push(table, depth, table[c].Suffix);
      c = static_cast<int16_t>(table[c].Prefix);
    }
    First_Char = c;
    push(table, depth, c);
    while (depth > 0) {
      const int16_t stop = Put_Code(table[--depth].Stack_Byte);
      if (stop != kKeepDecoding) return stop;
    }
  }
  // A full table takes no more entries; its codes are decoded as it stands until a clear code.
  if (Next_Free < kTableEntries) {
    table[Next_Free].Prefix = static_cast<uint16_t>(Prev_Code);
    table[Next_Free].Suffix = static_cast<uint8_t>(First_Char);
    ++Next_Free;
  }
  Prev_Code = code_read;
  if (Next_Free >= Size_Limit && Code_Size < kMaxCodeSize) {
    ++Code_Size;
    Size_Limit = static_cast<int16_t>(Size_Limit * 2);
  }
  return kKeepDecoding;
}

int16_t Decode_Codes(int16_t root_size) {
  // The image starts as if after a clear code, so data without a leading clear code decode
  // from a fresh table instead of from a previous image's codes.
  bool run_started = false;
  for (;;) {
    const int16_t c = Next_Code();
    if (c < 0) return Data_Ended ? kEndedAtTerminator : kNoMoreCodes;
    if (c == End_Code) return kImageEnded;
    if (c == Clear_Code) {
      Init_Codes(root_size);
      run_started = false;
    } else if (!run_started) {
      // A run must begin with a root code; any other code there names no string and is dropped.
      if (c < Clear_Code) {
        Prev_Code = c;
        First_Char = c;
        run_started = true;
        const int16_t stop = Put_Code(static_cast<uint16_t>(c));
        if (stop != kKeepDecoding) return stop;
      }
    } else if (c <= Next_Free) {
      const int16_t stop = Expand_Code(c);
      if (stop != kKeepDecoding) return stop;
    }
    // A code above Next_Free names no string yet: it is dropped, and no entry is made.
  }
}

}  // namespace

void Init_Codes(int16_t root_size) {
  Code_Size = static_cast<int16_t>(root_size + 1);
  Clear_Code = static_cast<int16_t>(1 << root_size);
  End_Code = static_cast<int16_t>(Clear_Code + 1);
  First_Free = static_cast<int16_t>(Clear_Code + 2);
  Next_Free = First_Free;
  Size_Limit = static_cast<int16_t>(1 << Code_Size);
}

void Start_Codes() {
  Bit_Offset = kWindowBits;
  Block_Left = 0;
  Data_Ended = false;
  Window_Data_Bits = 0;
}

bool Terminator_Read() {
  return Data_Ended;
}

int16_t Next_Code() {
  int16_t byte_index = static_cast<int16_t>(Bit_Offset >> 3);
  const int16_t shift = static_cast<int16_t>(Bit_Offset & 7);
  if (byte_index >= kWindowRefillByte) {
    if (!Refill_Window(byte_index)) return kNoMoreCodes;
    Bit_Offset = shift;
    byte_index = 0;
  }
  // Before the terminator the window is full, and this never holds.
  if (Bit_Offset + Code_Size > Window_Data_Bits) return kNoMoreCodes;
  Bit_Offset = static_cast<int16_t>(Bit_Offset + Code_Size);
  return static_cast<int16_t>((Window_Bits_At(byte_index) >> shift) & Code_Masks[Code_Size]);
}

int16_t Expand_Data() {
  Code_Table = static_cast<CodeTableEntry*>(std::malloc(kTableEntries * sizeof(CodeTableEntry)));
  if (Code_Table == nullptr) return kNoTableMemory;
  int16_t result;
  const int16_t root_size = Get_Code();
  if (root_size < 0) {
    result = kNoMoreCodes;
  } else if (root_size < kMinRootSize || root_size > kMaxRootSize) {
    result = kBadCodeSize;
  } else {
    Init_Codes(root_size);
    Start_Codes();
    result = Decode_Codes(root_size);
  }
  std::free(Code_Table);
  Code_Table = nullptr;
  return result;
}

void reset_expander() {
  Code_Size = Clear_Code = End_Code = First_Free = Next_Free = Size_Limit = 0;
  Bit_Offset = Block_Left = 0;
  Code_Window.fill(0);
  Prev_Code = First_Char = 0;
  Data_Ended = false;
  Window_Data_Bits = 0;
}
