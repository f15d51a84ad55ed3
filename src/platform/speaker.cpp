#include "platform/speaker.h"

#include "platform/frontend.h"
#include "platform/settings.h"
#include "platform/terminal.h"

void beep(uint16_t divisor) {
  front_end->beeped(divisor);
  if (settings.audio == AudioChoice::kNone) return;
  terminal_bell();
}
