/*
 * Checks the beeps by ear, so to speak: SDL writes the samples to a file instead of a device, and
 * tones_in splits them into tones whose length and pitch are compared with the timer's. Each test
 * shuts the audio down before it looks at the file, and a file that does not exist stands for
 * silence.
 */
#include "frontends/audio.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "frontends/frontend.h"
#include "host/settings.h"
#include "platform/speaker.h"
#include "support/program.h"

namespace {

struct Tone {
  std::size_t samples;
  double frequency_hz;
};

// The tones in a recording of 16-bit mono samples, told apart by the silence between them;
// a square wave's pitch from its zero crossings.
std::vector<Tone> tones_in(const std::vector<int16_t>& samples) {
  std::vector<Tone> tones;
  std::size_t i = 0;
  while (i < samples.size()) {
    while (i < samples.size() && samples[i] == 0) ++i;
    const std::size_t start = i;
    while (i < samples.size() && samples[i] != 0) ++i;
    // Only silence was left after the last tone, so there is no further tone to add.
    if (i == start) break;
    std::size_t crossings = 0;
    for (std::size_t k = start + 1; k < i; ++k)
      crossings += (samples[k] > 0) != (samples[k - 1] > 0);
    const double seconds = static_cast<double>(i - start) / kToneSampleRate_hz;
    // Two crossings make one cycle. A tenth of a second at 896 Hz has about 179 crossings, which
    // gives 179 / 2 / 0.1 = 895 Hz.
    tones.push_back(Tone{i - start, static_cast<double>(crossings) / 2.0 / seconds});
  }
  return tones;
}

// Beeps into SDL's disk driver, which records the samples in a file.
class Speaker : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number keeps test programs that run at the same time out of each other's
    // recording.
    file_ = std::filesystem::temp_directory_path() / ("tavik-tone-" + std::to_string(::getpid()));
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", file_.c_str(), 1);
    reset_program();
  }
  void TearDown() override {
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("SDL_DISKAUDIOFILE");
    // Does nothing when a silent test left no file.
    std::filesystem::remove(file_);
  }
  std::filesystem::path file_;
};

TEST_F(Speaker, TonesHaveTheTimersPitchAndATenthOfASecond) {
  settings.audio = AudioChoice::kAuto;
  beep(440);
  beep(1331);
  // Both tones must be in the file before it is read.
  audio_shut_down();

  std::ifstream in(file_, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);

  const std::vector<Tone> tones = tones_in(samples);
  ASSERT_EQ(tones.size(), 2u);
  const double expected_hz[] = {1193182.0 / 440, 1193182.0 / 1331};  // about 2,712 and 896
  for (int t = 0; t < 2; ++t) {
    EXPECT_NEAR(tones[t].frequency_hz, expected_hz[t], expected_hz[t] * 0.02) << "tone " << t;
    // The length may be off by a tenth of the expected count, the pitch above by only 2 percent.
    EXPECT_NEAR(static_cast<double>(tones[t].samples), kToneSampleRate_hz / 10.0,
                kToneSampleRate_hz / 100.0)
        << "tone " << t;
  }
}

TEST_F(Speaker, AudioNoneMakesNoSound) {
  settings.audio = AudioChoice::kNone;
  beep(440);
  audio_shut_down();
  EXPECT_FALSE(std::filesystem::exists(file_)) << "no device was even opened";
}

TEST_F(Speaker, HeadlessViewingIsSilentUnlessAudioIsOn) {
  front_end = &none_front_end;
  settings.audio = AudioChoice::kAuto;
  beep(440);
  audio_shut_down();
  EXPECT_FALSE(std::filesystem::exists(file_)) << "no device was even opened";

  // The same front end now has to sound, which shows that kOn overrides the silence that kAuto
  // chose for it.
  settings.audio = AudioChoice::kOn;
  beep(440);
  audio_shut_down();
  std::ifstream in(file_, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  ASSERT_EQ(tones_in(samples).size(), 1u);
  settings.audio = AudioChoice::kAuto;
}

}  // namespace
