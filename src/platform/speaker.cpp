#include "platform/speaker.h"

#include "frontends/audio.h"
#include "frontends/frontend.h"
#include "host/settings.h"
#include "host/terminal.h"

void beep(uint16_t divisor) {
  front_end->beeped(divisor);
  if (settings.audio == AudioChoice::kNone || divisor == 0) return;
  // Nobody watches a headless viewing: a batch run stays quick and quiet unless asked.
  if (settings.audio == AudioChoice::kAuto && front_end == &none_front_end) return;
  // Without a sound device the terminal bell stands in for the tone.
  if (!play_tone(static_cast<double>(kTimerClock_hz) / divisor)) terminal_bell();
}
