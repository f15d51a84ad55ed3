#include "platform/console.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/frontend.h"
#include "platform/textscreen.h"

bool console_on_screen = false;
bool console_to_stdout = true;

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

  if (console_to_stdout) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }
  if (console_on_screen) text_screen_write(text.data(), text.size());
  front_end->console_written(text.data(), text.size());
}
