/*
 * Takes the place of a display and a keyboard: the hooks log what the program asks for and answer
 * key waits and pauses from a script and a simulated clock. Tests read and set all of this through
 * global variables. use_recording_front_end clears them, so keys, times and costs are set after it
 * and before the run.
 */
#include "support/recording.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "frontends/frontend.h"
#include "host/settings.h"
#include "platform/console.h"

std::vector<std::string> recorded_events;
std::deque<uint8_t> scripted_keys;
int64_t recorded_clock_ms = 0;
int64_t scheduled_key_ms = kNoScheduledKey;
int64_t recorded_show_ms = 0;
int64_t recorded_pause_sleep_ms = 0;
std::vector<std::size_t> recorded_progress_pauses;
std::vector<uint8_t> recorded_complete_screens;

namespace {

void record_mode(uint8_t, uint8_t new_mode) {
  recorded_events.push_back("mode " + std::to_string(new_mode));
}
void record_clear(uint8_t attribute) {
  recorded_events.push_back("clear " + std::to_string(attribute));
}
void record_cursor(int16_t row, int16_t column) {
  recorded_events.push_back("cursor " + std::to_string(row) + " " + std::to_string(column));
}
void record_text(const char* text, std::size_t length) {
  recorded_events.push_back("text " + std::string(text, length));
}
// An empty script answers with key 0 instead of blocking.
bool record_key_wait(uint8_t* key) {
  recorded_events.push_back("key");
  *key = 0;
  if (!scripted_keys.empty()) {
    *key = scripted_keys.front();
    scripted_keys.pop_front();
  }
  return true;
}
void record_beep(uint16_t divisor) {
  recorded_events.push_back("beep " + std::to_string(divisor));
}
// Logs the length asked for, even when a key cuts the pause short. With the clock at 50 and a key
// at 70, a pause of 50 is logged as "pause 50", but the clock stops at 70 and the result is true.
bool record_key_pause(uint32_t duration_ms) {
  recorded_events.push_back("pause " + std::to_string(duration_ms));
  std::this_thread::sleep_for(std::chrono::milliseconds(recorded_pause_sleep_ms));
  const int64_t end_ms = recorded_clock_ms + duration_ms;
  // The value for no key is -1, below any end time, so without the first test every pause would
  // end as if by a key.
  if (scheduled_key_ms != kNoScheduledKey && scheduled_key_ms <= end_ms) {
    // record_screen_complete may already have moved the clock past the key's time; the maximum
    // keeps it from running backwards.
    recorded_clock_ms = std::max(recorded_clock_ms, scheduled_key_ms);
    scheduled_key_ms = kNoScheduledKey;
    return true;
  }
  recorded_clock_ms = end_ms;
  return false;
}
int64_t record_clock() {
  return recorded_clock_ms;
}
// Stores how many pauses the log holds so far, so 0 marks a view that came before the first pause.
void record_progress() {
  recorded_progress_pauses.push_back(recorded_events_starting("pause").size());
}
// Moves the clock as slow drawing would, which the walk must take off its delays: at 30 ms a
// showing, an image of 100 ms gets a pause of 70.
void record_screen_complete(uint8_t moment) {
  recorded_complete_screens.push_back(moment);
  recorded_clock_ms += recorded_show_ms;
}
const FrontEnd recording_front_end{.name = "recording",
                                   .video_mode_set = record_mode,
                                   .screen_cleared = record_clear,
                                   .cursor_placed = record_cursor,
                                   .console_written = record_text,
                                   .key_wait = record_key_wait,
                                   .beeped = record_beep,
                                   .progress = record_progress,
                                   .screen_complete = record_screen_complete,
                                   .key_pause = record_key_pause,
                                   .clock_ms = record_clock};

}  // namespace

void use_recording_front_end() {
  front_end = &recording_front_end;
  viewing_stop_requested = false;
  console_on_screen = true;
  console_to_stdout = false;
  settings = Settings{};
  // Has to follow the assignment of fresh settings, which would overwrite it.
  settings.audio = AudioChoice::kNone;
  recorded_events.clear();
  scripted_keys.clear();
  recorded_clock_ms = 0;
  scheduled_key_ms = kNoScheduledKey;
  recorded_show_ms = 0;
  recorded_pause_sleep_ms = 0;
  recorded_progress_pauses.clear();
  recorded_complete_screens.clear();
}

// Returns copies in log order, which stay valid when the log is cleared. The match is on plain
// text: "clear 1" would also find "clear 15", and an empty prefix finds every event.
std::vector<std::string> recorded_events_starting(const std::string& prefix) {
  std::vector<std::string> matching;
  for (const std::string& event : recorded_events) {
    if (event.compare(0, prefix.size(), prefix) == 0) matching.push_back(event);
  }
  return matching;
}
