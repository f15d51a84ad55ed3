// The emulated display adapter's state: 64 KB of video memory at segment B000h and the current
// mode.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "machine/modes.h"

inline constexpr std::size_t kVideoMemoryBytes = 65536;

// The graphics mode's layout, the one statement of it that the program has.
inline constexpr uint16_t kScreenColumns = 640;
inline constexpr uint16_t kScreenRows = 200;
// Planes of 16 KB; the one at 0000h holds the intensity bit, then blue, green, red.
inline constexpr std::array<uint16_t, 4> kPlaneOffsets{0x0000, 0x4000, 0x8000, 0xC000};
inline constexpr std::array<uint8_t, 4> kPlaneColorBits{0x08, 0x01, 0x02, 0x04};
// In each plane the even rows fill the first 8 KB and the odd rows the second.
inline constexpr uint16_t kOddRowBank = 0x2000;
inline constexpr uint16_t kRowBytes = 80;
// The bit of a column within its byte: the leftmost pixel is bit 7.
inline constexpr std::array<uint8_t, 8> kPixelMasks{0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};
static_assert(kRowBytes * 8 == kScreenColumns && kRowBytes * kScreenRows / 2 <= kOddRowBank);
static_assert(kPlaneOffsets[3] + 0x4000 == kVideoMemoryBytes);

using VideoMemory = std::array<uint8_t, kVideoMemoryBytes>;

// Written directly by putpixel in the planar layout; cleared by each mode switch.
extern VideoMemory video_memory;
extern uint8_t video_mode;

void reset_video();
