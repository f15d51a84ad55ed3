#include "platform/keyboard.h"

#include <unistd.h>

#include <cstdio>

#include "frontends/frontend.h"
#include "host/clock.h"
#include "host/terminal.h"

uint8_t wait_key() {
  std::fflush(stdout);
  front_end->screen_complete(kKeyWaitMoment);  // the whole picture is on view while the user looks
  uint8_t key = 0;
  // Standard input: a keystroke in raw mode when it is a terminal, else one byte.
  if (!front_end->key_wait(&key) && !terminal_read_key(STDIN_FILENO, &key, nullptr)) key = 0;
  front_end_progress_from_now();
  return key;
}

bool screen_on_view() {
  return front_end != &none_front_end;
}

int64_t animation_clock_ms() {
  return front_end->clock_ms != nullptr ? front_end->clock_ms() : monotonic_ms();
}

bool key_before(int64_t due_ms) {
  std::fflush(stdout);
  front_end->screen_complete(animation_clock_ms() >= due_ms ? kLatePauseMoment : kPauseMoment);
  const int64_t left_ms = due_ms - animation_clock_ms();
  const uint32_t duration_ms = left_ms > 0 ? static_cast<uint32_t>(left_ms) : 0;
  // A keystroke in raw mode without echo when standard input is a terminal (its answers and
  // reports, such as tmux's focus reports, are no keys), else a byte, or the end of input.
  const bool key = front_end->key_pause != nullptr ? front_end->key_pause(duration_ms)
                                                   : terminal_key_within(STDIN_FILENO, duration_ms);
  front_end_progress_from_now();
  return key;
}
