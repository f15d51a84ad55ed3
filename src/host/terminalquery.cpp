#include "host/terminalquery.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <initializer_list>

#include "host/terminal.h"

namespace {

constexpr char kEscape = '\x1b';
constexpr std::string_view kStringTerminator = "\x1b\\";
// A one-pixel image that is only checked, never stored; the answer names the same id.
constexpr std::string_view kKittyQuery = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
constexpr std::string_view kKittyQueryId = "i=31";
constexpr std::string_view kCellSizeQuery = "\x1b[16t";
constexpr std::string_view kSixelGeometryQuery = "\x1b[?2;1;0S";  // XTSMGRAPHICS, read
constexpr std::string_view kDeviceAttributesQuery = "\x1b[c";
constexpr std::string_view kSixelAttribute = "4";

// The next field of text up to separator, which is taken off.
std::string_view take_field(std::string_view* text, char separator) {
  const std::size_t end = text->find(separator);
  const std::string_view field = text->substr(0, end);
  text->remove_prefix(end == std::string_view::npos ? text->size() : end + 1);
  return field;
}

int to_int(std::string_view digits) {
  int value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  return error == std::errc{} && end == digits.data() + digits.size() ? value : 0;
}

// "Gi=31;OK" or "Gi=31;ENOENT:..." between ESC _ and the string terminator.
void take_kitty_answer(std::string_view body, TerminalAnswers* answers) {
  if (body.empty() || body.front() != 'G') return;
  body.remove_prefix(1);
  std::string_view keys = take_field(&body, ';');
  bool ours = false;
  while (!keys.empty()) ours = ours || take_field(&keys, ',') == kKittyQueryId;
  if (ours && body.substr(0, 2) == "OK") answers->kitty_images = true;
}

// The parameters and final byte of a control sequence.
void take_control_answer(std::string_view parameters, char final_byte, TerminalAnswers* answers) {
  if (final_byte == 'c' && !parameters.empty() && parameters.front() == '?') {
    // The first number is the terminal's class; the attributes follow it.
    parameters.remove_prefix(1);
    take_field(&parameters, ';');
    while (!parameters.empty()) {
      if (take_field(&parameters, ';') == kSixelAttribute) answers->sixels = true;
    }
    answers->attributes_seen = true;
  } else if (final_byte == 'S' && parameters.substr(0, 5) == "?2;0;") {
    parameters.remove_prefix(5);
    const int width_px = to_int(take_field(&parameters, ';'));
    const int height_px = to_int(take_field(&parameters, ';'));
    if (width_px > 0 && height_px > 0 && parameters.empty()) {
      answers->sixel_width_px = width_px;
      answers->sixel_height_px = height_px;
    }
  } else if (final_byte == 't' && take_field(&parameters, ';') == "6") {
    const int height_px = to_int(take_field(&parameters, ';'));
    const int width_px = to_int(take_field(&parameters, ';'));
    if (height_px > 0 && width_px > 0 && parameters.empty()) {
      answers->cell_width_px = width_px;
      answers->cell_height_px = height_px;
    }
  }
}

int64_t monotonic_ms() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1'000'000;
}

void write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace

std::string terminal_query_text(TerminalQuestions questions) {
  std::string text;
  if (questions.kitty_images) text += kKittyQuery;
  if (questions.cell_size) text += kCellSizeQuery;
  if (questions.sixel_geometry) text += kSixelGeometryQuery;
  text += kDeviceAttributesQuery;
  return text;
}

TerminalAnswers parse_terminal_answers(std::string_view received) {
  TerminalAnswers answers;
  std::size_t at = 0;
  while (at + 1 < received.size()) {
    if (received[at] != kEscape) {
      ++at;
      continue;
    }
    const char kind = received[at + 1];
    const std::size_t body = at + 2;
    if (kind == '_') {
      const std::size_t end = received.find(kStringTerminator, body);
      if (end == std::string_view::npos) {
        at = body;
        continue;
      }
      take_kitty_answer(received.substr(body, end - body), &answers);
      at = end + kStringTerminator.size();
    } else if (kind == '[') {
      std::size_t end = body;
      while (end < received.size() && received[end] >= 0x20 && received[end] <= 0x3f) ++end;
      if (end < received.size() && received[end] >= 0x40 && received[end] <= 0x7e) {
        take_control_answer(received.substr(body, end - body), received[end], &answers);
        at = end + 1;
      } else {
        at = body;
      }
    } else {
      ++at;
    }
  }
  return answers;
}

TerminalAnswers ask_terminal(int in_fd, int out_fd, TerminalQuestions questions) {
  if (!::isatty(in_fd)) return {};
  // Raw for the answers, unless graphics mode holds it raw already; a signal in the middle
  // puts the terminal's own settings back, as on every other way out.
  const bool raw_here = terminal_raw_begin(in_fd);

  write_all(out_fd, terminal_query_text(questions));
  std::string received;
  TerminalAnswers answers;
  const int64_t deadline_ms = monotonic_ms() + kTerminalQueryTimeout_ms;
  for (int64_t left_ms = kTerminalQueryTimeout_ms; left_ms > 0 && !answers.attributes_seen;
       left_ms = deadline_ms - monotonic_ms()) {
    pollfd input{in_fd, POLLIN, 0};
    const int ready = ::poll(&input, 1, static_cast<int>(left_ms));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char bytes[256];
    const ssize_t got = ::read(in_fd, bytes, sizeof bytes);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    received.append(bytes, static_cast<std::size_t>(got));
    answers = parse_terminal_answers(received);
  }

  if (raw_here) terminal_raw_end();
  return answers;
}
