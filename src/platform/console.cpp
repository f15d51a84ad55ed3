#include "platform/console.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "frontends/frontend.h"
#include "machine/textscreen.h"

bool console_on_screen = false;
bool console_to_stdout = true;
bool console_plain_stream = false;

namespace {

// Where the last text left the cursor, for a stream that shows no cursor movements.
struct StreamPosition {
  bool any_text = false;
  bool ended_with_line_feed = false;
  int16_t row = 0;
  uint32_t clearings = 0;
};
StreamPosition stream;

// A text that the screen shows on another row than the last one ended on, or after a
// clearing, starts on a new line of the stream, so that texts never run together there.
void separate_from_last_text() {
  if (!console_plain_stream || !stream.any_text || stream.ended_with_line_feed) return;
  if (cursor_row != stream.row || screen_clearings != stream.clearings) std::fputc('\n', stdout);
}

void note_stream_position(const std::string& text) {
  if (!console_plain_stream || text.empty()) return;
  int16_t row = cursor_row;
  int16_t column = cursor_column;
  // On the screen the model has moved the cursor already; the stream's own text has not.
  if (!console_on_screen) text_screen_advance(text.data(), text.size(), &row, &column);
  stream = StreamPosition{true, text.back() == '\n', row, screen_clearings};
}

}  // namespace

void console_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
  if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);

  if (console_to_stdout && !text.empty()) {
    separate_from_last_text();
    // A closed standard output loses the text; the program goes on.
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }
  if (console_on_screen) text_screen_write(text.data(), text.size());
  if (console_to_stdout) note_stream_position(text);
  front_end->console_written(text.data(), text.size());
}

void console_finish_stream() {
  if (console_plain_stream && stream.any_text && !stream.ended_with_line_feed) {
    std::fputc('\n', stdout);
  }
  std::fflush(stdout);
  stream = StreamPosition{};
}
