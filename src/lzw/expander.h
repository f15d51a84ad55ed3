// The code reader and the LZW expander: the variable-width codes of an image's data
// sub-blocks, expanded into colour indexes for the pixel placement.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int16_t kCodeWindowBytes = 64;
inline constexpr int16_t kTableEntries = 4096;
inline constexpr int16_t kMaxCodeSize = 12;
// The minimum code sizes that an image's data may give.
inline constexpr int16_t kMinRootSize = 2;
inline constexpr int16_t kMaxRootSize = 9;
inline constexpr int16_t kWindowRefillByte = 61;  // a code starting here might reach byte 63

// Results of Next_Code and Expand_Data.
inline constexpr int16_t kNoMoreCodes = -1;  // the data ran out (or a read failed)
inline constexpr int16_t kImageEnded = 0;    // Expand_Data met the end code
inline constexpr int16_t kNoTableMemory = -2;
inline constexpr int16_t kBadCodeSize = -3;
// Expand_Data: the codes ran out at the image's block terminator, before an end code came; the
// file stands right after the terminator.
inline constexpr int16_t kEndedAtTerminator = -4;

struct CodeTableEntry {
  uint16_t Prefix;     // the string without its last character
  uint8_t Suffix;      // the string's last character
  uint8_t Stack_Byte;  // one slot of the output stack, unrelated to the entry's string
};
static_assert(sizeof(CodeTableEntry) == 4);

extern int16_t Code_Size, Clear_Code, End_Code, First_Free, Next_Free, Size_Limit;
extern int16_t Bit_Offset, Block_Left;
extern std::array<uint8_t, kCodeWindowBytes> Code_Window;
extern int16_t Prev_Code, First_Char;
// Bits of window bytes 0.. that hold this image's data: all 512 until the block terminator.
extern int16_t Window_Data_Bits;

inline constexpr std::array<uint16_t, kMaxCodeSize + 1> Code_Masks{
    0x000, 0x001, 0x003, 0x007, 0x00F, 0x01F, 0x03F, 0x07F, 0x0FF, 0x1FF, 0x3FF, 0x7FF, 0xFFF};

void Init_Codes(int16_t root_size);
// The next code, or -1 when the data ended: a failed read, or a code that would reach past
// the last data byte once the block terminator has been read.
int16_t Next_Code();
// Sets the code reader's start state for a new image: the window counts as used.
void Start_Codes();
// Whether the current image's block terminator has been read: after it, Next_Code's -1 means
// that the codes ran out at the terminator, not that the file did.
bool Terminator_Read();
// Decodes one image: 0 at its end code, else the reason it stopped.
[[nodiscard]] int16_t Expand_Data();

void reset_expander();
