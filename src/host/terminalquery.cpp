#include "host/terminalquery.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "host/multiplexer.h"
#include "host/terminal.h"
#include "host/terminalinput.h"

namespace {

constexpr char kEscape = '\x1b';
constexpr std::string_view kStringTerminator = "\x1b\\";
// A one-pixel image that is only checked, never stored; the answer names the same id.
constexpr std::string_view kKittyQuery = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
constexpr std::string_view kKittyQueryId = "i=31";
constexpr std::string_view kCellSizeQuery = "\x1b[16t";
constexpr std::string_view kTextAreaQuery = "\x1b[14t";
constexpr std::string_view kSixelGeometryQuery = "\x1b[?2;1;0S";  // XTSMGRAPHICS, read
constexpr std::string_view kNameQuery = "\x1b[>q";                // XTVERSION
// XTGETTCAP for RGB and Tc (in hex), then a background colour set, read back with DECRQSS and
// put back: a terminal that keeps 24-bit colour reads it back whole.
constexpr std::string_view kTrueColorQuery =
    "\x1bP+q524742;5463\x1b\\\x1b[48;2;1;2;3m\x1bP$qm\x1b\\\x1b[0m";
constexpr std::string_view kDeviceAttributesQuery = "\x1b[c";
constexpr std::size_t kMostNameLength = 64;
constexpr std::string_view kRgbCapability = "524742";  // "RGB" in hex
constexpr std::string_view kTcCapability = "5463";     // "Tc"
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

// A device control string's answer: ">|name" for the terminal's name, "1+r" and a capability
// in hex (with "=value" after it) for a capability that it has, "1$r" and the setting for a
// setting read back: the background set to 1, 2, 3 in 24-bit colour reads "48:2::1:2:3m" or
// "48;2;1;2;3m" where it was kept so, "48;5;16m" where it was turned into one of 256.
void take_device_control_answer(std::string_view body, TerminalAnswers* answers) {
  if (body.starts_with(">|")) {
    answers->name = body.substr(2, kMostNameLength);
  } else if (body.starts_with("1+r")) {
    body.remove_prefix(3);
    std::string_view capabilities = take_field(&body, '=');
    while (!capabilities.empty()) {
      const std::string_view capability = take_field(&capabilities, ';');
      if (capability == kRgbCapability || capability == kTcCapability) answers->true_color = true;
    }
  } else if (body.starts_with("1$r") && body.ends_with('m')) {
    std::string setting(body.substr(3));
    std::replace(setting.begin(), setting.end(), ':', ';');
    if (setting.find("48;2;1;2;3m") != std::string::npos ||
        setting.find("48;2;;1;2;3m") != std::string::npos) {
      answers->true_color = true;
    }
  }
}

// The parameters and final byte of a control sequence.
void take_control_answer(std::string_view parameters, char final_byte, TerminalAnswers* answers) {
  if (final_byte == 'c' && !parameters.empty() && parameters.front() == '?') {
    // The first number is the terminal's class; the attributes follow it.
    parameters.remove_prefix(1);
    answers->terminal_class = to_int(take_field(&parameters, ';'));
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
  } else if (final_byte == 't') {
    // "6" the cell, "4" the text area: height, then width.
    const std::string_view kind = take_field(&parameters, ';');
    const int height_px = to_int(take_field(&parameters, ';'));
    const int width_px = to_int(take_field(&parameters, ';'));
    if (height_px <= 0 || width_px <= 0 || !parameters.empty()) return;
    if (kind == "6") {
      answers->cell_width_px = width_px;
      answers->cell_height_px = height_px;
    } else if (kind == "4") {
      answers->text_width_px = width_px;
      answers->text_height_px = height_px;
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
  if (questions.cell_size) {
    text += kCellSizeQuery;
    text += kTextAreaQuery;
  }
  if (questions.sixel_geometry) text += kSixelGeometryQuery;
  if (questions.name) text += kNameQuery;
  if (questions.true_color) text += kTrueColorQuery;
  text += kDeviceAttributesQuery;
  return questions.through_tmux ? tmux_passthrough(text) : text;
}

void take_terminal_answer(std::string_view answer, TerminalAnswers* answers) {
  if (answer.size() < 3 || answer[0] != kEscape) return;
  const char kind = answer[1];
  const std::string_view body = answer.substr(2);
  if (kind == '_' && body.ends_with(kStringTerminator)) {
    take_kitty_answer(body.substr(0, body.size() - kStringTerminator.size()), answers);
  } else if (kind == 'P' && body.ends_with(kStringTerminator)) {
    take_device_control_answer(body.substr(0, body.size() - kStringTerminator.size()), answers);
  } else if (kind == '[') {
    take_control_answer(body.substr(0, body.size() - 1), body.back(), answers);
  }
}

TerminalAnswers parse_terminal_answers(std::string_view received) {
  InputScanner scanner;
  ScannedInput scanned;
  scan_input(&scanner, received, &scanned);
  TerminalAnswers answers;
  for (const std::string& answer : scanned.answers) take_terminal_answer(answer, &answers);
  return answers;
}

TerminalAnswers ask_terminal(int in_fd, int out_fd, TerminalQuestions questions) {
  if (!::isatty(in_fd)) return {};
  // Raw for the answers, unless graphics mode holds it raw already; a signal in the middle
  // puts the terminal's own settings back, as on every other way out.
  const bool raw_here = terminal_raw_begin(in_fd);

  write_all(out_fd, terminal_query_text(questions));
  TerminalAnswers answers;
  std::vector<std::string> taken;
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
    // Keys typed meanwhile are kept for the wait; whatever the terminal sends, only the
    // answers' first bytes are kept, one at a time.
    terminal_sort_input({bytes, static_cast<std::size_t>(got)}, &taken);
    for (const std::string& answer : taken) take_terminal_answer(answer, &answers);
    taken.clear();
  }

  if (raw_here) terminal_raw_end();
  return answers;
}

bool terminal_answers_without_term() {
  // Asked before sequences are allowed, so not through terminal_output_fd, which would then
  // give none; the same choice of device.
  const bool to_standard_output = ::isatty(STDOUT_FILENO) != 0;
  const int out_fd =
      to_standard_output ? STDOUT_FILENO : ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (out_fd < 0) return false;
  const bool answered =
      standard_input_is_foreground_terminal_of(out_fd) &&
      ask_terminal(STDIN_FILENO, out_fd, TerminalQuestions{false, false, false}).attributes_seen;
  if (!to_standard_output) ::close(out_fd);
  return answered;
}
