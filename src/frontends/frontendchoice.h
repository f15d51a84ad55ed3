// The choice of the front end that shows the machine, from the display setting and what this
// machine has.
#pragma once

#include "frontends/frontend.h"
#include "host/settings.h"

// A window where one can be opened, else the terminal when there is one, else none; a window
// asked for and not to be had is said on standard error.
const FrontEnd* choose_front_end(DisplayChoice choice, const char* const* envp);
