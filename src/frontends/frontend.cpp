/*
 * Holds the front end in use, at first one that shows nothing, and paces its progress hook: a tick
 * inside the interval returns after a single clock read.
 */
#include "frontends/frontend.h"

#include <time.h>

#include "host/terminal.h"
#include "machine/modes.h"

namespace {

constexpr int64_t kProgressInterval_ns = 50'000'000;  // about 20 views a second
int64_t last_progress_ns = 0;

int64_t monotonic_ns() {
  timespec now{};
  // The coarse clock is cheap to read, and its step of milliseconds is small against the interval.
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

void hold_input_in_graphics(uint8_t, uint8_t new_mode) {
  terminal_hold_input(new_mode == kGraphicsMode);
}

}  // namespace

const FrontEnd none_front_end{.name = "none", .video_mode_set = hold_input_in_graphics};
const FrontEnd* front_end = &none_front_end;
bool viewing_stop_requested = false;

void front_end_tick() {
  const int64_t now_ns = monotonic_ns();
  if (now_ns - last_progress_ns < kProgressInterval_ns) return;
  // Taken before the hook runs, so the hook's own time counts towards the interval.
  last_progress_ns = now_ns;
  front_end->progress();
  if (terminal_escape_pressed()) viewing_stop_requested = true;
}

void front_end_progress_from_now() {
  last_progress_ns = monotonic_ns();
}
