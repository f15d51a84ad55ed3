// Tones through the sound device (SDL audio).
#pragma once

#include <cstdint>

inline constexpr int kToneSampleRate_hz = 48000;
inline constexpr int kToneDuration_ms = 100;

// Plays a square wave of frequency_hz for about a tenth of a second and returns when it has
// played; false when no sound device opens (then nothing was played).
bool play_tone(double frequency_hz);

// Closes the device; the next tone opens it again.
void audio_shut_down();
