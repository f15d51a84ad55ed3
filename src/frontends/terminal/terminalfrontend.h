// The terminal as a front end: text mode through the terminal's own screen, graphics mode as a
// picture on the alternate screen.
#pragma once

#include "frontends/frontend.h"

extern const FrontEnd terminal_front_end;
