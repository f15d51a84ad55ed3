// A front end for tests: it logs what the services do, answers key waits from a script and
// leaves the terminal alone. Tests read the text screen and video memory directly.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

// Installs the recording front end with an empty log; console output then reaches the text
// screen model and not standard output, and beeps are silent.
void use_recording_front_end();

// One line per event: "mode 16", "clear 7", "cursor 5 1", "text <...>", "key", "beep 440",
// "pause 100" (an animation's wait, in milliseconds).
extern std::vector<std::string> recorded_events;
// The keys that the next waits get, first first; 0 once it is empty.
extern std::deque<uint8_t> scripted_keys;

// The recording front end's clock, in milliseconds: a pause moves it on by its length at once,
// without sleeping. A key scheduled at a time (kNoScheduledKey: none) ends the pause that
// reaches that time, and the clock stops there.
inline constexpr int64_t kNoScheduledKey = -1;
extern int64_t recorded_clock_ms;
extern int64_t scheduled_key_ms;
// What showing the complete screen costs on that clock, as drawing it would (0 unless a test
// sets it).
extern int64_t recorded_show_ms;
// Real milliseconds that each pause sleeps besides (0 unless a test sets it), for what runs on
// the real clock, as the pace of progress views does.
extern int64_t recorded_pause_sleep_ms;
// For each progress view, the number of pauses before it.
extern std::vector<std::size_t> recorded_progress_pauses;
// The moments (ScreenMoment) at which the screen was shown complete, in order.
extern std::vector<uint8_t> recorded_complete_screens;

std::vector<std::string> recorded_events_starting(const std::string& prefix);
