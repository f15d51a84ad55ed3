// The graphics screen drawn in the terminal: as an image in the display colours where the
// terminal shows one (kitty, sixels, iTerm2), else as block and sextant symbols in them.
#pragma once

#include <cstdint>

#include "frontends/terminal/symbolpicture.h"
#include "host/settings.h"
#include "host/terminalquery.h"

enum class PictureKind { kKitty, kSixel, kIterm, kSymbols };

struct PictureMode {
  PictureKind kind;
  PictureColors colors;
  SymbolSet symbols = SymbolSet::kQuadrants;
};

// What to draw with. A kind named in TAVIK_TERMINAL is used as it is; otherwise, when the
// terminal answered Device Attributes, its answers alone decide (kitty images, then sixels),
// and failing an answer its description in envp (TERM, COLORTERM and the like). iTerm2 images
// are used only when asked for. Colours: 24-bit where the terminal says it shows them, else
// as its description says; without libchafa there is no description, and symbols are drawn in
// the terminal's 16 colours unless it answered otherwise. GNU screen passes no 24-bit colour
// on, and 256 only to a terminal that has them, which COLORTERM tells. Sextants go only to
// terminals known to draw them (sextants_drawn); screen (STY) outside a UTF-8 locale blanks.
PictureMode choose_picture_mode(const char* const* envp, TerminalChoice asked,
                                const TerminalAnswers& answers);

// Whether the terminal draws sextants itself, whatever its fonts: kitty, foot, konsole (known
// by the name they answer) and VTE terminals (by their environment); a terminal that named
// itself otherwise, and one inside tmux or screen that cannot be asked, is sent quadrants.
bool sextants_drawn(const char* const* envp, const TerminalAnswers& answers);

// Whether the locale that envp names (LC_ALL, LC_CTYPE or LANG, the first one set) is UTF-8:
// GNU screen started outside one shows nothing but ASCII.
bool utf8_locale(const char* const* envp);

// Whether envp says that the program runs inside tmux or screen.
bool inside_multiplexer(const char* const* envp);

// Whether envp says that the program runs inside tmux (and not in screen inside it), which can
// be asked about itself.
bool inside_tmux(const char* const* envp);

// What may be asked of the terminal that envp describes. tmux and screen answer Device
// Attributes themselves and pass nothing else on, unless tmux passes sequences through, when
// the terminal outside is asked everything through it; the cell size is asked only when the
// window size does not tell it.
TerminalQuestions questions_for(const char* const* envp, bool pixel_size_known, bool passthrough);

// Whether images reach the terminal: outside a multiplexer, or through tmux's passthrough.
// Elsewhere the picture is drawn in symbols, and a mode that asked for images says so.
bool images_pass(const char* const* envp, bool passthrough);

// While a picture decodes, the next redraw may start this long after the last one started:
// at most ten redraws a second, and however large the terminal, redrawing takes at most a
// fifth of the time, so that decoding always goes on.
inline constexpr int64_t kMinRedrawInterval_ns = 100'000'000;
inline constexpr int64_t kRedrawShareOfTime = 5;  // one part in this many
int64_t next_redraw_ns(int64_t started_ns, int64_t finished_ns);

// Starts drawing into the alternate screen: the next draw is complete. With TAVIK_TERMINAL
// at auto, the terminal is asked once what it can show.
void terminal_picture_begin(const char* const* envp, TerminalChoice asked);
// Draws the screen when video memory or the terminal's size changed since the last draw and
// the redraw pace allows it.
void terminal_picture_draw();
// The same at once, whatever the pace: the picture is complete on the terminal.
void terminal_picture_draw_complete();
// An animation's image whose time is over before it could be shown: drawn only while no
// complete screen has been (the first image), else left for the next one, so that a terminal
// slower than the animation shows its images as fast as it takes them, in time.
void terminal_picture_draw_late();
// tmux shows another window over the pane: an image passed through to the terminal outside
// is deleted there, which tmux would leave over the other window. tmux tells when the pane is
// shown again, and the picture is drawn anew then, as after a resize.
void terminal_picture_hidden();
// Clears the picture off the alternate screen (deletes a kitty image) before it is left.
void terminal_picture_end();
// Called from the SIGWINCH handler: the next draw fits the new size.
void terminal_picture_resized();
