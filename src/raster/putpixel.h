// The frame buffer writer: one screen pixel of the 640 by 200 planar graphics mode.
#pragma once

#include <array>
#include <cstdint>

inline constexpr uint16_t kScreenColumns = 640;
inline constexpr uint16_t kScreenRows = 200;

// Planes of 16 KB; the one at 0000h holds the intensity bit, then blue, green, red.
inline constexpr std::array<uint16_t, 4> kPlaneOffsets{0x0000, 0x4000, 0x8000, 0xC000};
inline constexpr std::array<uint8_t, 4> kPlaneColorBits{0x08, 0x01, 0x02, 0x04};
inline constexpr uint16_t kOddRowBank = 0x2000;
inline constexpr uint16_t kRowBytes = 80;
// The bit of a column within its byte: the leftmost pixel is bit 7.
inline constexpr std::array<uint8_t, 8> kPixelMasks{0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};

// Sets the pixel to the colour's low four bits. Rows wrap modulo 200; columns above 639 are
// not drawn.
void putpixel(uint16_t color, uint16_t column, uint16_t row);
