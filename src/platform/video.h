// The emulated display adapter: 64 KB of video memory at segment B000h and the current mode.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kVideoMemoryBytes = 65536;
inline constexpr uint8_t kGraphicsMode = 16;  // 640 by 200, 16 colours, planar
inline constexpr uint8_t kTextMode = 3;       // 80 by 25 colour text

// Written directly by putpixel in the planar layout; cleared by each mode switch.
extern std::array<uint8_t, kVideoMemoryBytes> video_memory;
extern uint8_t video_mode;

// Switches the display mode: the screen is cleared and the cursor goes home.
void set_video_mode(uint8_t mode);

bool is_text_mode(uint8_t mode);

void reset_video();
