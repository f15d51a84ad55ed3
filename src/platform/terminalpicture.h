// The graphics screen drawn in the terminal with libchafa: as an image where the terminal is
// known to show one (kitty, sixels, iTerm2), else as coloured Unicode symbols.
#pragma once

#include "platform/settings.h"

enum class PictureKind { kKitty, kSixel, kIterm, kSymbols };
enum class PictureColors { kTrueColor, k256, k16 };

struct PictureMode {
  PictureKind kind;
  PictureColors colors;
};

// What to draw with, from the terminal's description in envp (TERM, COLORTERM and the like)
// unless TAVIK_TERMINAL asked for a kind. iTerm2 images are used only when asked for.
PictureMode choose_picture_mode(const char* const* envp, TerminalChoice asked);

// Starts drawing into the alternate screen: the next draw is complete.
void terminal_picture_begin(const char* const* envp, TerminalChoice asked);
// Draws the screen when video memory or the terminal's size changed since the last draw.
void terminal_picture_draw();
void terminal_picture_end();
// Called from the SIGWINCH handler: the next draw fits the new size.
void terminal_picture_resized();
