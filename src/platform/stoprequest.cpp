/*
 * Reads the front end's shared flag afresh and never clears it.
 */
#include "platform/stoprequest.h"

#include "frontends/frontend.h"

bool viewing_stopped() {
  return viewing_stop_requested;
}
