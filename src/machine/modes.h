// The display adapter's video modes, as the mode switch takes them.
#pragma once

#include <cstdint>

inline constexpr uint8_t kGraphicsMode = 16;  // 640 by 200, 16 colours, planar
inline constexpr uint8_t kTextMode = 3;       // 80 by 25 colour text

// The modes that show text rather than pixels.
constexpr bool is_text_mode(uint8_t mode) {
  return mode <= 3 || mode == 7;
}
