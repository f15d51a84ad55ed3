#include "platform/keyboard.h"

#include <unistd.h>

#include <cstdio>

#include "platform/frontend.h"
#include "platform/terminal.h"

uint8_t wait_key() {
  std::fflush(stdout);
  front_end->refresh();  // the whole picture is on view while the user looks at it
  uint8_t key = 0;
  if (front_end->key_wait(&key)) return key;
  // Standard input: a keystroke in raw mode when it is a terminal, else one byte.
  if (!terminal_read_key(STDIN_FILENO, &key, nullptr)) key = 0;
  return key;
}
