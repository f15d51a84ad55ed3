#include "frontends/terminal/terminalpicture.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/presentation.h"
#include "frontends/terminal/imagesequences.h"
#include "frontends/terminal/indexedpng.h"
#include "frontends/terminal/pictureplacement.h"
#include "frontends/terminal/sixelimage.h"
#include "frontends/terminal/symbolpicture.h"
#include "host/chafalibrary.h"
#include "host/multiplexer.h"
#include "host/problems.h"
#include "host/terminal.h"
#include "host/terminalwindow.h"

namespace {

// The screen as the real display showed it: 4:3, each row 2.4 times as tall as a pixel is wide.
constexpr int kShownWidth = 640;
constexpr int kShownHeight = 480;
// More symbols than the stretched screen has pixels show nothing more, only cost more.
constexpr int kMostSymbolColumns = kShownWidth;
constexpr int kMostSymbolRows = kShownHeight;
// Images beyond this many device pixels a side are drawn this large, centred.
constexpr int kMostImagePixels = 4096;
// The cell size assumed when the terminal tells none and its window cannot be found.
constexpr int kAssumedCellWidth_px = 10;
constexpr int kAssumedCellHeight_px = 20;
// The cells of terminals that tell no size of theirs, as they start (their own default font).
struct KnownCells {
  std::string_view program;
  int width_px, height_px;
};
constexpr KnownCells kKnownCells[] = {
    {"qterminal", 10, 21},  // as measured with Debian 12's default fonts
};
// Redraws replace the image under this id.
constexpr uint32_t kKittyImageId = 0x74617669;  // "tavi"

struct CellSize {
  int columns, rows;  // the terminal in cells
  int cell_width_px, cell_height_px;
};

// Null without libchafa: then the terminal has no description beyond its answers.
ChafaTermInfo* detected_info(const char* const* envp) {
  if (!load_chafa_library()) return nullptr;
  return chafa.term_db_detect(chafa.term_db_get_default(), const_cast<gchar**>(envp));
}

struct PictureState {
  bool active = false;
  PictureMode mode{PictureKind::kSymbols, PictureColors::k16};
  ShownScreen drawn;
  CellSize drawn_size{};
  int64_t next_draw_ns = 0;
  bool asked = false;  // the terminal is asked once a run
  TerminalAnswers answers;
  bool answers_may_come_late = false;  // the wait ended before the last answer
  bool passthrough = false;         // inside tmux, which passes images on to the terminal outside
  bool focus_reported = false;      // tmux tells when the pane is shown again
  int pane_top = 0, pane_left = 0;  // the pane on the terminal outside tmux
  bool complete_shown = false;      // a complete screen has been drawn since the start
  int guessed_cell_width_px = kAssumedCellWidth_px;  // where nothing tells the cell size
  int guessed_cell_height_px = kAssumedCellHeight_px;
};

PictureState state;
volatile sig_atomic_t resized = 0;

int64_t monotonic_ns() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

// The window size with its pixel size when the terminal reports one (0 otherwise).
bool window_size(winsize* ws) {
  const int fd = terminal_output_fd();
  return fd >= 0 && ::ioctl(fd, TIOCGWINSZ, ws) == 0 && ws->ws_col > 0 && ws->ws_row > 0;
}

CellSize terminal_size() {
  CellSize size{80, 24, state.guessed_cell_width_px, state.guessed_cell_height_px};
  if (state.answers.cell_width_px > 0) {
    size.cell_width_px = state.answers.cell_width_px;
    size.cell_height_px = state.answers.cell_height_px;
  }
  winsize ws{};
  if (window_size(&ws)) {
    size.columns = ws.ws_col;
    size.rows = ws.ws_row;
    if (ws.ws_xpixel >= ws.ws_col && ws.ws_ypixel >= ws.ws_row) {
      size.cell_width_px = ws.ws_xpixel / ws.ws_col;
      size.cell_height_px = ws.ws_ypixel / ws.ws_row;
    }
  }
  return size;
}

const char* environment_value(const char* const* envp, std::string_view name) {
  const char* value = lookup(envp, name);
  return value != nullptr ? value : "";
}

void ask_terminal_once(const char* const* envp, TerminalChoice asked) {
  if (state.asked) return;
  state.asked = true;
  state.passthrough =
      asked != TerminalChoice::kSymbols && inside_tmux(envp) && tmux_allows_passthrough(envp);
  if (asked != TerminalChoice::kAuto) return;
  winsize ws{};
  const bool pixel_size_known = window_size(&ws) && ws.ws_xpixel > 0 && ws.ws_ypixel > 0;
  if (!standard_input_is_foreground_terminal_of(terminal_output_fd())) return;
  state.answers = ask_terminal(STDIN_FILENO, terminal_output_fd(),
                               questions_for(envp, pixel_size_known, state.passthrough));
  state.answers_may_come_late = !state.answers.attributes_seen;
  // A terminal that tells only its text area (VTE): the cell is that over the cells now, and
  // stays so however the window is resized.
  if (state.answers.cell_width_px == 0 && state.answers.text_width_px > 0 && window_size(&ws) &&
      state.answers.text_width_px >= ws.ws_col && state.answers.text_height_px >= ws.ws_row) {
    state.answers.cell_width_px = state.answers.text_width_px / ws.ws_col;
    state.answers.cell_height_px = state.answers.text_height_px / ws.ws_row;
  }
}

// Where neither the terminal nor the window size tells the cell size: the terminal's known
// default, else its X window over its cells, else the assumed cell.
void guess_cell_size(const char* const* envp) {
  state.guessed_cell_width_px = kAssumedCellWidth_px;
  state.guessed_cell_height_px = kAssumedCellHeight_px;
  winsize ws{};
  const bool window_known = window_size(&ws);
  if (state.answers.cell_width_px > 0 || (window_known && ws.ws_xpixel > 0 && ws.ws_ypixel > 0)) {
    return;
  }
  const std::string program = terminal_program_name();
  for (const KnownCells& known : kKnownCells) {
    if (program == known.program) {
      state.guessed_cell_width_px = known.width_px;
      state.guessed_cell_height_px = known.height_px;
      return;
    }
  }
  int width_px = 0, height_px = 0;
  if (window_known && !inside_multiplexer(envp) &&
      terminal_window_size(envp, &width_px, &height_px) && width_px >= ws.ws_col &&
      height_px >= ws.ws_row) {
    state.guessed_cell_width_px = width_px / ws.ws_col;
    state.guessed_cell_height_px = height_px / ws.ws_row;
  }
}

// The picture as large as fits the cells at 4:3, centred, the rest black. Without libchafa the
// colours are the terminal's own 16.
void draw_symbols(const CellSize& size) {
  const int area_columns = std::min(size.columns, kMostSymbolColumns);
  const int area_rows = std::min(size.rows, kMostSymbolRows);
  const auto [columns, rows] =
      symbol_area(area_columns, area_rows, size.cell_width_px, size.cell_height_px);
  const std::vector<SymbolCell> cells =
      symbol_cells(screen_colors(), columns, rows, state.mode.symbols);
  const std::string text =
      symbol_picture_text(cells, columns, rows, area_columns, area_rows, state.mode.colors);
  terminal_write(text.data(), text.size());
}

int cells_for(int pixels, int cell_px) {
  return (pixels + cell_px - 1) / cell_px;
}

// The cell area as one image in device pixels (where the terminal takes images that large),
// the picture sharp and centred in it, black around. kitty images leave the cursor where it
// is and take every row; after a sixel or iTerm2 image the cursor goes below it, and xterm
// scrolls the screen for a sixel image on the last row even in the mode that leaves the
// cursor to its right, so those keep off the last row.
void draw_image(const CellSize& size) {
  const bool last_row_kept = state.mode.kind != PictureKind::kKitty;
  int most_width_px = kMostImagePixels;
  int most_height_px = kMostImagePixels;
  // xterm draws nothing of a sixel image larger than its limit.
  if (state.mode.kind == PictureKind::kSixel && state.answers.sixel_width_px > 0) {
    most_width_px = std::min(most_width_px, state.answers.sixel_width_px);
    most_height_px = std::min(most_height_px, state.answers.sixel_height_px);
  }
  const ImagePlacement placement =
      place_picture(size.columns, size.rows, size.cell_width_px, size.cell_height_px, most_width_px,
                    most_height_px, last_row_kept);
  const IndexedImage image =
      screen_image_in_box(screen_colors(), placement.width_px, placement.height_px, placement.box);
  const int image_columns = cells_for(placement.width_px, size.cell_width_px);
  const int image_rows = cells_for(placement.height_px, size.cell_height_px);
  std::string sequence;
  if (state.mode.kind == PictureKind::kKitty) {
    sequence = kitty_image_sequence(indexed_png(image), kKittyImageId);
  } else if (state.mode.kind == PictureKind::kIterm) {
    sequence = iterm_image_sequence(indexed_png(image), image_columns, image_rows);
  } else {
    sequence = sixel_image_sequence(image);
  }
  if (state.passthrough) {
    char place[32];
    std::snprintf(place, sizeof place, "\x1b[%d;%dH", state.pane_top + placement.row + 1,
                  state.pane_left + placement.column + 1);
    sequence = tmux_passthrough(place + sequence);
  }
  terminal_text_cursor(placement.row, placement.column);
  terminal_write(sequence.data(), sequence.size());
}

// Every cell black, whatever the terminal's own background, so that nothing of it shows
// around an image that is smaller than the cell area or drawn in bands.
void clear_to_black(const CellSize& size) {
  const std::string text = black_area_text(size.columns, size.rows, state.mode.colors);
  terminal_write(text.data(), text.size());
}

void delete_kitty_image() {
  std::string deletion = kitty_delete_sequence(kKittyImageId);
  if (state.passthrough) deletion = tmux_passthrough(deletion);
  terminal_write(deletion.data(), deletion.size());
}

// After a resize: the terminal is asked again, as at the start, how large a sixel image it
// takes; a terminal that does not say keeps the limit it had.
void ask_sixel_geometry_again() {
  if (!standard_input_is_foreground_terminal_of(terminal_output_fd())) return;
  const TerminalAnswers answers = ask_terminal(
      STDIN_FILENO, terminal_output_fd(), TerminalQuestions{false, false, true, state.passthrough});
  if (answers.sixel_width_px > 0) {
    state.answers.sixel_width_px = answers.sixel_width_px;
    state.answers.sixel_height_px = answers.sixel_height_px;
  }
  if (!answers.attributes_seen) state.answers_may_come_late = true;
}

bool screen_is_black() {
  const ScreenColors& colors = screen_colors();
  return std::all_of(colors.begin(), colors.end(), [](uint8_t color) { return color == 0; });
}

void draw_if_changed() {
  if (!state.active) return;
  const CellSize size = terminal_size();
  const bool size_changed = resized || size.columns != state.drawn_size.columns ||
                            size.rows != state.drawn_size.rows ||
                            size.cell_width_px != state.drawn_size.cell_width_px ||
                            size.cell_height_px != state.drawn_size.cell_height_px;
  if (!size_changed && !screen_changed_since(state.drawn)) return;
  const int64_t started_ns = monotonic_ns();
  if (size_changed) {
    // The largest sixel image may have changed with the window.
    if (resized && state.mode.kind == PictureKind::kSixel && state.answers.sixel_width_px > 0) {
      ask_sixel_geometry_again();
    }
    if (state.mode.kind != PictureKind::kSymbols) clear_to_black(size);
    // A pane may move when another beside it is resized.
    if (state.passthrough &&
        !tmux_pane_position(settings_environment, &state.pane_top, &state.pane_left)) {
      state.pane_top = state.pane_left = 0;
    }
  }
  resized = 0;
  if (state.mode.kind == PictureKind::kSymbols) {
    draw_symbols(size);
  } else if (state.drawn.valid || !screen_is_black()) {
    draw_image(size);
  }
  // else: the screen just switched on is the black of the cells filled above; no image is
  // needed for it, and the first image sent is the picture's.
  remember_shown_screen(&state.drawn);
  state.drawn_size = size;
  state.next_draw_ns = next_redraw_ns(started_ns, monotonic_ns());
}

}  // namespace

bool inside_multiplexer(const char* const* envp) {
  const std::string_view term = environment_value(envp, "TERM");
  return lookup(envp, "TMUX") != nullptr || lookup(envp, "STY") != nullptr ||
         term.starts_with("tmux") || term.starts_with("screen");
}

bool inside_tmux(const char* const* envp) {
  // screen started inside tmux keeps TMUX but passes nothing on.
  return lookup(envp, "TMUX") != nullptr && lookup(envp, "STY") == nullptr;
}

TerminalQuestions questions_for(const char* const* envp, bool pixel_size_known, bool passthrough) {
  const bool outside = !inside_multiplexer(envp) || passthrough;
  return {outside, outside && !pixel_size_known, outside, passthrough, outside, outside};
}

bool sextants_drawn(const char* const* envp, const TerminalAnswers& answers) {
  const std::string_view name = answers.name;
  if (!name.empty()) {
    return name.starts_with("kitty(") || name.starts_with("foot(") || name.starts_with("Konsole ");
  }
  if (inside_multiplexer(envp)) return false;
  const std::string_view term = environment_value(envp, "TERM");
  if (term == "xterm-kitty" || term.starts_with("foot")) return true;
  // VTE says xterm-256color and answers Device Attributes as a VT525 (65); another terminal
  // started from a VTE terminal may have kept its variable.
  const bool vte = lookup(envp, "VTE_VERSION") != nullptr && term.starts_with("xterm") &&
                   (!answers.attributes_seen || answers.terminal_class == 65);
  return vte || lookup(envp, "KONSOLE_VERSION") != nullptr;
}

bool utf8_locale(const char* const* envp) {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    std::string value(environment_value(envp, name));
    if (value.empty()) continue;
    std::transform(value.begin(), value.end(), value.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return value.find("utf-8") != std::string::npos || value.find("utf8") != std::string::npos;
  }
  return false;
}

bool images_pass(const char* const* envp, bool passthrough) {
  return !inside_multiplexer(envp) || passthrough;
}

PictureMode choose_picture_mode(const char* const* envp, TerminalChoice asked,
                                const TerminalAnswers& answers) {
  ChafaTermInfo* info = detected_info(envp);
  auto has = [&](ChafaTermSeq seq) {
    return info != nullptr && chafa.term_info_have_seq(info, seq) != FALSE;
  };
  PictureMode mode{PictureKind::kSymbols, PictureColors::k16};
  if (has(CHAFA_TERM_SEQ_SET_COLOR_FGBG_DIRECT)) {
    mode.colors = PictureColors::kTrueColor;
  } else if (has(CHAFA_TERM_SEQ_SET_COLOR_FGBG_256)) {
    mode.colors = PictureColors::k256;
  }
  if (answers.true_color) mode.colors = PictureColors::kTrueColor;
  // GNU screen passes no 24-bit colour on, and turns 256 colours into the 16 of a terminal that
  // it takes for one of 16 (brown into red): those go as the 16 themselves.
  // (tmux may be set up to call itself screen, but sets TMUX.)
  const bool screen = lookup(envp, "STY") != nullptr ||
                      (lookup(envp, "TMUX") == nullptr &&
                       std::string_view(environment_value(envp, "TERM")).starts_with("screen"));
  if (screen && mode.colors != PictureColors::k16) {
    mode.colors = lookup(envp, "COLORTERM") != nullptr ? PictureColors::k256 : PictureColors::k16;
  }
  mode.symbols = sextants_drawn(envp, answers) ? SymbolSet::kSextants : SymbolSet::kQuadrants;
  // Only where STY says that screen itself started the program: TERM=screen alone may be tmux
  // on the far side of ssh, which shows symbols whatever the locale there.
  if (lookup(envp, "STY") != nullptr && !utf8_locale(envp)) mode.symbols = SymbolSet::kBlanks;
  switch (asked) {
    case TerminalChoice::kKitty:
      mode.kind = PictureKind::kKitty;
      break;
    case TerminalChoice::kSixel:
      mode.kind = PictureKind::kSixel;
      break;
    case TerminalChoice::kIterm:
      mode.kind = PictureKind::kIterm;
      break;
    case TerminalChoice::kSymbols:
      break;
    case TerminalChoice::kAuto:
      // A terminal that answered says itself what it shows, whatever TERM claims.
      if (answers.attributes_seen) {
        if (answers.kitty_images) {
          mode.kind = PictureKind::kKitty;
        } else if (answers.sixels) {
          mode.kind = PictureKind::kSixel;
        }
      } else if (has(CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1)) {
        mode.kind = PictureKind::kKitty;
      } else if (has(CHAFA_TERM_SEQ_BEGIN_SIXELS)) {
        mode.kind = PictureKind::kSixel;
      }
      break;
  }
  if (info != nullptr) chafa.term_info_unref(info);
  return mode;
}

int64_t next_redraw_ns(int64_t started_ns, int64_t finished_ns) {
  return started_ns +
         std::max(kMinRedrawInterval_ns, (finished_ns - started_ns) * kRedrawShareOfTime);
}

namespace {

// Without focus reports (tmux's focus-events off) tmux is asked now and then during key waits
// whether it shows the pane.
constexpr int kPaneWatchInterval_ms = 250;

void watch_pane() {
  bool shown = true;
  if (!tmux_pane_shown(settings_environment, &shown)) return;
  if (!shown) {
    terminal_picture_hidden();
  } else if (!state.drawn.valid) {
    terminal_picture_resized();
    terminal_picture_draw_complete();
  }
}

}  // namespace

void terminal_picture_begin(const char* const* envp, TerminalChoice asked) {
  ask_terminal_once(envp, asked);
  guess_cell_size(envp);
  state.mode = choose_picture_mode(envp, asked, state.answers);
  if (state.mode.kind != PictureKind::kSymbols && !images_pass(envp, state.passthrough)) {
    if (asked != TerminalChoice::kAuto) {
      report_problem(inside_tmux(envp)
                         ? "tavik: images cannot pass through tmux while its allow-passthrough "
                           "is off: drawn in symbols"
                         : "tavik: images cannot pass through screen: drawn in symbols");
    }
    state.mode.kind = PictureKind::kSymbols;
  }
  if (state.mode.kind == PictureKind::kSymbols && state.mode.symbols == SymbolSet::kBlanks) {
    report_problem(
        "tavik: screen, started outside a UTF-8 locale, shows no block symbols: drawn in "
        "coloured blanks (screen -U shows them)");
  }
  // tmux redraws a pane that is shown again in text alone: it says when, and the image follows.
  state.focus_reported = state.passthrough && state.mode.kind != PictureKind::kSymbols;
  if (state.focus_reported) {
    terminal_report_focus(true, terminal_picture_hidden);
    terminal_watch_during_waits(watch_pane, kPaneWatchInterval_ms);
  }
  state.drawn.valid = false;
  state.complete_shown = false;
  state.drawn_size = {};
  state.next_draw_ns = 0;
  state.active = true;
}

void terminal_picture_draw() {
  if (monotonic_ns() >= state.next_draw_ns) draw_if_changed();
}

void terminal_picture_draw_complete() {
  draw_if_changed();
  state.complete_shown = state.active;
}

void terminal_picture_draw_late() {
  if (!state.complete_shown) terminal_picture_draw_complete();
}

void terminal_picture_hidden() {
  if (!state.active || !state.drawn.valid || !state.passthrough ||
      state.mode.kind != PictureKind::kKitty) {
    return;
  }
  // tmux passes nothing through from a pane that it hides: the deletion goes straight to the
  // terminals that show the session.
  const std::string deletion = kitty_delete_sequence(kKittyImageId);
  for (const std::string& path : tmux_client_terminals(settings_environment)) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    [[maybe_unused]] const ssize_t written = ::write(fd, deletion.data(), deletion.size());
    ::close(fd);
  }
  // Shown again, the pane is drawn anew.
  state.drawn.valid = false;
}

void terminal_picture_end() {
  if (state.active && state.drawn.valid) {
    // The next program on the alternate screen (the next viewing) must not find the picture
    // there: a sixel image stays on it until it is written over, a kitty image until deleted.
    if (state.mode.kind == PictureKind::kKitty) delete_kitty_image();
    // The terminal's own colours back, then every cell blank, the images in them with them.
    terminal_reset_attributes();
    terminal_text_clear();
  }
  if (state.focus_reported) {
    terminal_report_focus(false, nullptr);
    terminal_watch_during_waits(nullptr, 0);
  }
  state.focus_reported = false;
  // Answers that came after the wait must not reach the shell.
  if (state.answers_may_come_late) {
    ::tcflush(STDIN_FILENO, TCIFLUSH);
    state.answers_may_come_late = false;
  }
  state.active = false;
}

void terminal_picture_resized() {
  resized = 1;
}
