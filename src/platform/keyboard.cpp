#include "platform/keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "frontends/frontend.h"
#include "host/clock.h"
#include "host/terminal.h"

uint8_t wait_key() {
  std::fflush(stdout);
  front_end->screen_complete(kKeyWaitMoment);  // the whole picture is on view while the user looks
  uint8_t key = 0;
  if (front_end->key_wait(&key)) return key;
  // Standard input: a keystroke in raw mode when it is a terminal, else one byte.
  if (!terminal_read_key(STDIN_FILENO, &key, nullptr)) key = 0;
  return key;
}

bool screen_on_view() {
  return front_end != &none_front_end;
}

int64_t animation_clock_ms() {
  return front_end->clock_ms != nullptr ? front_end->clock_ms() : monotonic_ms();
}

namespace {

// One byte of standard input within duration_ms, in raw mode without echo when it is a
// terminal; true when a byte came, at end of input and on an error.
bool stdin_key_within(uint32_t duration_ms) {
  uint8_t typed = 0;
  if (terminal_take_typed_ahead(&typed)) return true;
  const bool raw = terminal_raw_begin(STDIN_FILENO);
  const int64_t end_ms = monotonic_ms() + duration_ms;
  bool came = false;
  int64_t left_ms = duration_ms;
  do {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const int ready = ::poll(&input, 1, static_cast<int>(left_ms));
    if (ready > 0 || (ready < 0 && errno != EINTR)) {
      uint8_t key = 0;
      // A byte, the end of input and an error all end the pause; only a signal does not.
      came = ready < 0 || ::read(STDIN_FILENO, &key, 1) >= 0 || errno != EINTR;
    }
    left_ms = end_ms - monotonic_ms();
  } while (left_ms > 0 && !came);
  if (raw) terminal_raw_end();
  return came;
}

}  // namespace

bool key_before(int64_t due_ms) {
  std::fflush(stdout);
  front_end->screen_complete(kPauseMoment);
  const int64_t left_ms = due_ms - animation_clock_ms();
  const uint32_t duration_ms = left_ms > 0 ? static_cast<uint32_t>(left_ms) : 0;
  if (front_end->key_pause != nullptr) return front_end->key_pause(duration_ms);
  return stdin_key_within(duration_ms);
}
