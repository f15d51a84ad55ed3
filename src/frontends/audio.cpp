/*
 * Plays short square waves by queueing samples on an SDL device that is opened at the first tone.
 * device_state remembers the outcome, so a failed attempt is not repeated until audio_shut_down
 * resets it. play_tone blocks until the sound has ended.
 */
#include "frontends/audio.h"

#include <cmath>
#include <vector>

#include "host/quietstderr.h"
#include "host/sdllibrary.h"

namespace {

constexpr int16_t kAmplitude = 6000;  // a moderate volume, about a fifth of full scale

enum class DeviceState { kNotTried, kOpen, kUnavailable };
DeviceState device_state = DeviceState::kNotTried;
SDL_AudioDeviceID device = 0;
SDL_AudioSpec obtained{};

bool open_device() {
  if (device_state != DeviceState::kNotTried) return device_state == DeviceState::kOpen;
  // Set before the attempt, so that every early return below leaves the failure recorded.
  device_state = DeviceState::kUnavailable;
  if (!load_sdl_library()) return false;
  QuietStandardError quiet;
  // On its own: a combined initialisation fails as a whole without a sound device.
  if (sdl.InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec wanted{};
  wanted.freq = kToneSampleRate_hz;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = 1024;
  // With no changes allowed, SDL converts for the hardware itself, so 16-bit mono samples at
  // 48,000 Hz remain right.
  device = sdl.OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (device == 0) {
    sdl.QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  device_state = DeviceState::kOpen;
  return true;
}

}  // namespace

bool play_tone(double frequency_hz) {
  if (!open_device()) return false;
  const int samples = kToneSampleRate_hz * kToneDuration_ms / 1000;
  std::vector<int16_t> wave(static_cast<std::size_t>(samples));
  for (int i = 0; i < samples; ++i) {
    // The position within the wave, from 0 to 1: at 1,000 Hz, 24 samples high, then 24 low.
    const double phase = std::fmod(i * frequency_hz / kToneSampleRate_hz, 1.0);
    wave[i] = phase < 0.5 ? kAmplitude : static_cast<int16_t>(-kAmplitude);
  }
  sdl.QueueAudio(device, wave.data(), static_cast<Uint32>(wave.size() * sizeof(int16_t)));
  // A device opens paused, so the whole tone is queued before playback starts.
  sdl.PauseAudioDevice(device, 0);
  while (sdl.GetQueuedAudioSize(device) > 0) sdl.Delay(5);
  // The device's own buffer is still playing the tone's end.
  sdl.Delay(static_cast<Uint32>(1000 * obtained.samples / obtained.freq + 10));
  sdl.PauseAudioDevice(device, 1);
  return true;
}

void audio_shut_down() {
  if (device_state == DeviceState::kOpen) {
    sdl.CloseAudioDevice(device);
    sdl.QuitSubSystem(SDL_INIT_AUDIO);
  }
  device = 0;
  device_state = DeviceState::kNotTried;
}
