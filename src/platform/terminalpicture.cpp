/*
 * Draws video memory on the terminal through chafa, as an image protocol or as coloured
 * characters. terminal_picture_begin picks the mode and the terminal's description,
 * terminal_picture_draw may then be called often, and terminal_picture_end releases the
 * description. The shared state holds a copy of what was last drawn, so that a call with nothing
 * new costs a comparison and no output. A resize only sets a flag, which the next draw acts on.
 */
#include "platform/terminalpicture.h"

#include <chafa.h>
#include <sys/ioctl.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/palette.h"
#include "platform/screenimage.h"
#include "platform/terminal.h"
#include "platform/video.h"

namespace {

// The screen as the real display showed it: 4:3, each row 2.4 times as tall as a pixel is wide.
constexpr int kShownWidth = 640;
constexpr int kShownHeight = 480;

struct CellSize {
  int columns, rows;      // the terminal in cells
  int cell_width_px, cell_height_px;
};

// The caller owns the result and has to unref it.
ChafaTermInfo* detected_info(const char* const* envp) {
  return chafa_term_db_detect(chafa_term_db_get_default(), const_cast<gchar**>(envp));
}

// drawn and drawn_size describe the picture on the terminal; drawn counts only while drawn_valid
// is set. info is owned here and null when no picture is active.
struct PictureState {
  bool active = false;
  PictureMode mode{PictureKind::kSymbols, PictureColors::k16};
  ChafaTermInfo* info = nullptr;  // the detected description, its gaps filled for printing
  std::array<uint8_t, kVideoMemoryBytes> drawn{};
  bool drawn_valid = false;
  CellSize drawn_size{};
};

PictureState state;
// Written from the resize signal handler, hence the type.
volatile sig_atomic_t resized = 0;

CellSize terminal_size() {
  // These values stand where the terminal gives no answer. Many terminals report cells but zero
  // pixels, so the two are tested apart and the 10 by 20 cell can remain beside a real column
  // count.
  CellSize size{80, 24, 10, 20};
  winsize ws{};
  const int fd = terminal_output_fd();
  if (fd >= 0 && ::ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    size.columns = ws.ws_col;
    size.rows = ws.ws_row;
    if (ws.ws_xpixel > 0 && ws.ws_ypixel > 0) {
      // For example, 1280 pixels over 160 columns make cells 8 pixels wide.
      size.cell_width_px = ws.ws_xpixel / ws.ws_col;
      size.cell_height_px = ws.ws_ypixel / ws.ws_row;
    }
  }
  return size;
}

// The screen stretched to 640 by 480 RGBA, rows repeated nearest first.
std::vector<uint8_t> shown_pixels() {
  const std::vector<uint8_t> rgb = screen_rgb(video_memory);
  std::vector<uint8_t> rgba(static_cast<std::size_t>(kShownWidth) * kShownHeight * 4);
  for (int y = 0; y < kShownHeight; ++y) {
    // Whole-number division picks the row: shown rows 0 to 2 take screen row 0, rows 3 and 4 take
    // row 1, and row 5 takes row 2. Columns are copied one to one, which holds only while
    // kShownWidth equals kScreenWidth.
    const uint8_t* source = &rgb[static_cast<std::size_t>(y * kScreenHeight / kShownHeight) *
                                 kScreenWidth * 3];
    uint8_t* out = &rgba[static_cast<std::size_t>(y) * kShownWidth * 4];
    for (int x = 0; x < kShownWidth; ++x) {
      out[4 * x] = source[3 * x];
      out[4 * x + 1] = source[3 * x + 1];
      out[4 * x + 2] = source[3 * x + 2];
      out[4 * x + 3] = 255;
    }
  }
  return rgba;
}

ChafaCanvasMode canvas_mode(PictureColors colors) {
  switch (colors) {
    case PictureColors::kTrueColor:
      return CHAFA_CANVAS_MODE_TRUECOLOR;
    case PictureColors::k256:
      return CHAFA_CANVAS_MODE_INDEXED_256;
    case PictureColors::k16:
      break;
  }
  // Placed after the switch, so that the function returns a value on every path.
  return CHAFA_CANVAS_MODE_INDEXED_16;
}

ChafaPixelMode pixel_mode(PictureKind kind) {
  switch (kind) {
    case PictureKind::kKitty:
      return CHAFA_PIXEL_MODE_KITTY;
    case PictureKind::kSixel:
      return CHAFA_PIXEL_MODE_SIXELS;
    case PictureKind::kIterm:
      return CHAFA_PIXEL_MODE_ITERM2;
    case PictureKind::kSymbols:
      break;
  }
  return CHAFA_PIXEL_MODE_SYMBOLS;
}

void move_cursor(int row, int column) {
  char sequence[32];
  std::snprintf(sequence, sizeof sequence, "\x1b[%d;%dH", row + 1, column + 1);
  terminal_write(sequence, std::string(sequence).size());
}

void draw_now(const CellSize& size) {
  const bool symbols = state.mode.kind == PictureKind::kSymbols;
  // Images keep off the last row, so that the terminal never scrolls under them.
  int width = size.columns;
  int height = symbols ? size.rows : std::max(1, size.rows - 1);
  // A cell's width over its height, 0.5 for 10 by 20; without it the picture would be stretched,
  // as cells are seldom square.
  const float font_ratio = static_cast<float>(size.cell_width_px) / size.cell_height_px;
  // width and height go in as the most cells allowed and come back as the cells used. TRUE lets a
  // small picture grow, and FALSE keeps its 4:3 shape.
  chafa_calc_canvas_geometry(kShownWidth, kShownHeight, &width, &height, font_ratio, TRUE, FALSE);

  ChafaCanvasConfig* config = chafa_canvas_config_new();
  chafa_canvas_config_set_geometry(config, width, height);
  chafa_canvas_config_set_cell_geometry(config, size.cell_width_px, size.cell_height_px);
  chafa_canvas_config_set_pixel_mode(config, pixel_mode(state.mode.kind));
  chafa_canvas_config_set_canvas_mode(config, canvas_mode(state.mode.colors));
  // With 16 colours the display colours map exactly only without chafa's own adjustments.
  if (state.mode.colors == PictureColors::k16) {
    chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
  }
  ChafaCanvas* canvas = chafa_canvas_new(config);
  const std::vector<uint8_t> pixels = shown_pixels();
  chafa_canvas_draw_all_pixels(canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, pixels.data(), kShownWidth,
                               kShownHeight, kShownWidth * 4);
  GString* printed = chafa_canvas_print(canvas, state.info);

  // Centres the canvas: 64 by 24 cells in a terminal of 80 by 24 give top 0 and left 8.
  const int top = (size.rows - height) / 2;
  const int left = (size.columns - width) / 2;
  if (symbols) {
    // Row by row, each placed, so that the picture can sit in the middle.
    const std::string text(printed->str, printed->len);
    std::size_t start = 0;
    // Chafa parts the rows by newlines. After the last one, which has none, start lies beyond the
    // text and the loop ends: for "ab\ncd" it goes 0, 3, 6.
    for (int row = 0; row < height && start <= text.size(); ++row) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      move_cursor(top + row, left);
      terminal_write(text.data() + start, end - start);
      start = end + 1;
    }
    // Resets the colours, so that later text does not take on those of the last cell.
    terminal_write("\x1b[0m", 4);
  } else {
    move_cursor(top, left);
    // An image goes out whole, with its length, from one cursor position.
    terminal_write(printed->str, printed->len);
  }
  // TRUE frees the characters along with the string, so printed->str must not be used after this.
  g_string_free(printed, TRUE);
  chafa_canvas_unref(canvas);
  chafa_canvas_config_unref(config);
}

}  // namespace

// Colours always come from what the terminal is detected to support, while a kind that was asked
// for is taken without checking that support.
PictureMode choose_picture_mode(const char* const* envp, TerminalChoice asked) {
  ChafaTermInfo* info = detected_info(envp);
  auto has = [&](ChafaTermSeq seq) { return chafa_term_info_have_seq(info, seq) != FALSE; };
  PictureMode mode{PictureKind::kSymbols, PictureColors::k16};
  if (has(CHAFA_TERM_SEQ_SET_COLOR_FGBG_DIRECT)) {
    mode.colors = PictureColors::kTrueColor;
  } else if (has(CHAFA_TERM_SEQ_SET_COLOR_FGBG_256)) {
    mode.colors = PictureColors::k256;
  }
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
      // Kitty wins when both protocols are found, and symbols remain when neither is. The iTerm
      // protocol is used only when asked for.
      if (has(CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1)) {
        mode.kind = PictureKind::kKitty;
      } else if (has(CHAFA_TERM_SEQ_BEGIN_SIXELS)) {
        mode.kind = PictureKind::kSixel;
      }
      break;
  }
  chafa_term_info_unref(info);
  return mode;
}

void terminal_picture_begin(const char* const* envp, TerminalChoice asked) {
  state.mode = choose_picture_mode(envp, asked);
  // A second begin without an end between them would otherwise leak the earlier description.
  if (state.info != nullptr) chafa_term_info_unref(state.info);
  // Print with the detected description, its missing sequences filled in from chafa's fallback.
  state.info = detected_info(envp);
  ChafaTermInfo* fallback = chafa_term_db_get_fallback_info(chafa_term_db_get_default());
  // Done after the mode was chosen from a description of its own, so that sequences borrowed from
  // the fallback do not count as abilities of the terminal.
  chafa_term_info_supplement(state.info, fallback);
  chafa_term_info_unref(fallback);
  // Forces the first draw even when video memory equals the last picture, since the screen has
  // been cleared since.
  state.drawn_valid = false;
  state.active = true;
}

void terminal_picture_draw() {
  if (!state.active) return;
  const CellSize size = terminal_size();
  // Only cell counts are compared; a change in cell pixels alone is noticed through the resized
  // flag.
  const bool size_changed = resized || size.columns != state.drawn_size.columns ||
                            size.rows != state.drawn_size.rows;
  if (state.drawn_valid && !size_changed && state.drawn == video_memory) return;
  // A picture of another size would leave parts of the old one around it. At an unchanged size the
  // new one is drawn over the old without clearing, which avoids flicker.
  if (size_changed) terminal_write("\x1b[2J", 4);
  // Cleared before drawing, so that a resize that arrives during draw_now leads to another draw.
  resized = 0;
  draw_now(size);
  state.drawn = video_memory;
  state.drawn_valid = true;
  state.drawn_size = size;
}

void terminal_picture_end() {
  state.active = false;
  if (state.info != nullptr) {
    chafa_term_info_unref(state.info);
    state.info = nullptr;
  }
}

// Runs inside a signal handler, so it sets the flag and leaves all drawing to the normal flow.
void terminal_picture_resized() { resized = 1; }
