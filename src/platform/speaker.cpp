#include "platform/speaker.h"

#include "frontends/audio.h"
#include "frontends/frontend.h"
#include "host/settings.h"
#include "host/terminal.h"

void beep(uint16_t divisor) {
  front_end->beeped(divisor);
  if (settings.audio == AudioChoice::kNone || divisor == 0) return;
  // Without a sound device the terminal bell stands in for the tone.
  if (!play_tone(static_cast<double>(kTimerClock_hz) / divisor)) terminal_bell();
}
