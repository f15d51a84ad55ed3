// The speaker: a short square-wave tone of 1,193,182 / divisor Hz.
#pragma once

#include <cstdint>

inline constexpr uint32_t kTimerClock_hz = 1'193'182;

// Blocks until the tone has played.
void beep(uint16_t divisor);
