// Asking the terminal what it can show: the kitty graphics query, the size of a cell and of the
// text area in pixels, the largest sixel image, the terminal's name and version, whether it
// shows 24-bit colour, and Primary Device Attributes, sent together in one write and answered
// in that order.
#pragma once

#include <string>
#include <string_view>

struct TerminalAnswers {
  bool kitty_images = false;     // the kitty graphics query was answered OK
  bool sixels = false;           // Device Attributes list attribute 4
  bool attributes_seen = false;  // the Device Attributes answer, always the last, has arrived
  int terminal_class = 0;        // the first number of that answer (65 for a VT525)
  int cell_width_px = 0;         // from the cell-size answer; 0 when there was none
  int cell_height_px = 0;
  int text_width_px = 0;  // the text area, from its answer (VTE gives this one only)
  int text_height_px = 0;
  int sixel_width_px = 0;  // the largest sixel image; 0 when not told
  int sixel_height_px = 0;
  std::string name;         // XTVERSION's answer, such as "XTerm(379)"; empty when not told
  bool true_color = false;  // 24-bit colour: the terminal named RGB or Tc among its
                            // capabilities, or read a colour that it was set to back in full
};

struct TerminalQuestions {
  bool kitty_images;          // not inside tmux or screen, which would take the query for a title
  bool cell_size;             // the cell size and the text area in pixels: only when the terminal
                              // does not report its pixel size already
  bool sixel_geometry;        // xterm shows no sixel image larger than it says here
  bool through_tmux = false;  // asked of the terminal outside tmux, through its passthrough
  bool name = false;          // the terminal's name and version (XTVERSION)
  bool true_color = false;    // XTGETTCAP RGB and Tc, and a colour set and read back (DECRQSS)
};

// The bytes that ask the questions; Device Attributes always come last.
std::string terminal_query_text(TerminalQuestions questions);

// What one complete answer, from its ESC, tells; anything else tells nothing.
void take_terminal_answer(std::string_view answer, TerminalAnswers* answers);
// What the bytes received so far answer. Anything that is no complete answer is passed over.
TerminalAnswers parse_terminal_answers(std::string_view received);

// Asks the terminal on out_fd and reads the answers from in_fd (the same terminal) in raw mode
// until the Device Attributes answer, which nearly every terminal gives and which comes last,
// or for at most kTerminalQueryTimeout_ms in all: long enough for the round trip of a slow
// link, and only a terminal that never answers waits it out. Keys typed meanwhile are kept for
// the next wait. Termination signals wait until the terminal's settings are back.
inline constexpr int kTerminalQueryTimeout_ms = 1500;
TerminalAnswers ask_terminal(int in_fd, int out_fd, TerminalQuestions questions);

// With no TERM to go by (unset, empty or "dumb"): whether a terminal answers Device Attributes
// all the same on standard input, where the screen's sequences would go too (standard output
// or /dev/tty), within kTerminalQueryTimeout_ms. Nothing else is sent, so that a terminal that
// is dumb indeed shows no more than the one question.
bool terminal_answers_without_term();
