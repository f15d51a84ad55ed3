// GIF89a on request (TAVIK_GIF89A=show): the graphics control extension (transparency, delay,
// disposal) of each image and the loop extension. In any other walk every routine here leaves
// the walk exactly as it would be without it.
#pragma once

#include <cstdint>

#include "raster/geometry.h"

inline constexpr uint8_t kLabelGraphicsControl = 0xF9;
inline constexpr uint8_t kLabelApplication = 0xFF;

// How the extensions are read, by the animation and by the scan of a file's blocks alike: a
// graphics control is a first sub-block of kControlBytes; a loop is the first loop sub-block
// of a NETSCAPE2.0 or ANIMEXTS1.0 application block.
inline constexpr int16_t kControlBytes = 4;  // flags, delay (two bytes), transparent index
struct GraphicsControl {
  bool present = false;
  uint8_t disposal = 0;
  uint16_t delay_cs = 0;
  int16_t transparent = kNoTransparentColor;
};
GraphicsControl control_of(const uint8_t* sub_block);
// Whether the application block's first sub-block names one whose loop counts.
bool names_loop_application(const uint8_t* sub_block, int16_t length);
bool is_loop_sub_block(const uint8_t* sub_block, int16_t length);

// Disposal methods of the graphics control; 0, 1 and 4 to 7 leave the image as it is.
inline constexpr uint8_t kDisposeToBackground = 2;
inline constexpr uint8_t kDisposeToPrevious = 3;

// A delay of 0 or 1 hundredth is shown as 10 hundredths, as browsers do.
inline constexpr uint16_t kShortestDelay_cs = 2;
inline constexpr uint16_t kSubstituteDelay_cs = 10;
// A round without any delay that another round follows waits this long per image (at least
// once), so that an endless loop cannot spin the processor.
inline constexpr uint32_t kLeastRoundWaitPerImage_ms = 20;

// What the walk does at the trailer, or after an image's delay.
enum class AnimationStep { kGoOn, kAnotherRound, kKeyPressed };

// Starts a walk: animation applies when the screen descriptor was read in full and its
// signature was "GIF89a". first_block_offset is where the block after it begins in the file.
void Start_Animation(bool gif89a_file, int32_t first_block_offset);

// The extension with this function code, its sub-blocks through their terminator: read when
// it is one that animation uses, else skipped. Skip_Blocks's result.
int16_t Read_Extension(int16_t function_code);

// After the image's descriptor and colour map, before its geometry is set up and it is drawn:
// the previous image is disposed of and this one's transparency set.
void Begin_Image(uint16_t width, uint16_t height);

// After the image is drawn: its delay. kKeyPressed when a key ended the animation.
AnimationStep End_Image();

// At the trailer: kAnotherRound when the walk goes on from the first block again (the file is
// positioned there), kKeyPressed when a key ended the animation, else kGoOn to the trailer's
// beep and key.
AnimationStep End_Round();

void reset_animation();
