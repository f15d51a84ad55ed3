/*
 * Asks tmux about the pane the program runs in, and wraps sequences for tmux to pass on. Each
 * question first looks for TMUX in envp, then runs a tmux command through tmux_lines, which
 * collects its standard output, and parses the text; an answer it cannot use gives false or an
 * empty list. tmux_passthrough starts no process.
 */
#include "host/multiplexer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

#include "host/settings.h"

namespace {

constexpr int kTmuxAnswerWait_ms = 1000;

// What tmux prints, up to a few hundred bytes; empty when it prints nothing in time.
std::string tmux_lines(const char* const* envp, char* const* argv) {
  int output[2];
  // O_CLOEXEC keeps both pipe ends out of the child; the copy that dup2 makes as its standard
  // output lacks the flag and stays open.
  if (::pipe2(output, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int spawned =
      ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv, const_cast<char* const*>(envp));
  posix_spawn_file_actions_destroy(&actions);
  ::close(output[1]);
  std::string text;
  if (spawned == 0) {
    char bytes[512];
    pollfd readable{output[0], POLLIN, 0};
    // The size is checked before each read, so the text can reach 1,023 bytes: 511, then a full
    // 512.
    while (text.size() < sizeof bytes && ::poll(&readable, 1, kTmuxAnswerWait_ms) > 0) {
      const ssize_t got = ::read(output[0], bytes, sizeof bytes);
      if (got < 0 && errno == EINTR) continue;
      // A read of 0 marks the end of the output; it can come because the parent has closed its own
      // write end.
      if (got <= 0) break;
      text.append(bytes, static_cast<std::size_t>(got));
    }
    // A tmux that has not ended by now is not waited for.
    ::kill(pid, SIGKILL);
    // Reaps the child so that no zombie stays, and waits again when a signal interrupts. Until
    // then its pid cannot be reused, so the kill before this hits no other process.
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  ::close(output[0]);
  return text;
}

// The first line that tmux prints.
std::string tmux_output(const char* const* envp, char* const* argv) {
  const std::string text = tmux_lines(envp, argv);
  // Without a newline, find gives npos and substr keeps the whole text.
  return text.substr(0, text.find('\n'));
}

}  // namespace

bool tmux_allows_passthrough(const char* const* envp) {
  if (lookup(envp, "TMUX") == nullptr) return false;
  char tmux[] = "tmux", command[] = "show-options", flags[] = "-Apv",
       option[] = "allow-passthrough";
  char* argv[] = {tmux, command, flags, option, nullptr};
  const std::string value = tmux_output(envp, argv);
  return value == "on" || value == "all";
}

bool tmux_pane_position(const char* const* envp, int* top, int* left) {
  if (lookup(envp, "TMUX") == nullptr) return false;
  char tmux[] = "tmux", command[] = "display-message", flags[] = "-p",
       format[] = "#{pane_top} #{pane_left}";
  char* argv[] = {tmux, command, flags, format, nullptr};
  const std::string position = tmux_output(envp, argv);
  const std::size_t space = position.find(' ');
  if (space == std::string::npos) return false;
  const auto number = [](std::string_view digits, int* value) {
    // from_chars stops at the first character that is no digit, so the end is compared too: "12"
    // passes, "12x" does not.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), *value);
    return error == std::errc{} && end == digits.data() + digits.size() && *value >= 0;
  };
  const std::string_view text = position;
  // When the second number is bad, *top is already written: the outputs count only on true.
  return number(text.substr(0, space), top) && number(text.substr(space + 1), left);
}

bool tmux_pane_shown(const char* const* envp, bool* shown) {
  const char* pane = lookup(envp, "TMUX_PANE");
  if (lookup(envp, "TMUX") == nullptr || pane == nullptr) return false;
  std::string target = pane;
  char tmux[] = "tmux", command[] = "display-message", flags[] = "-p", target_flag[] = "-t",
       format[] = "#{window_active} #{session_attached}";
  char* argv[] = {tmux, command, flags, target_flag, target.data(), format, nullptr};
  const std::string state = tmux_output(envp, argv);
  // The shortest answer is three characters. "1 2" sets *shown to true; "1 0" (no client) and "0
  // 1" (another window in front) set it to false, and the call still returns true.
  if (state.size() < 3 || (state[0] != '0' && state[0] != '1')) return false;
  *shown = state[0] == '1' && state.substr(2) != "0";
  return true;
}

std::vector<std::string> tmux_client_terminals(const char* const* envp) {
  const char* pane = lookup(envp, "TMUX_PANE");
  if (lookup(envp, "TMUX") == nullptr || pane == nullptr) return {};
  std::string target = pane;
  char tmux[] = "tmux", command[] = "list-clients", target_flag[] = "-t", format_flag[] = "-F",
       format[] = "#{client_tty}";
  char* argv[] = {tmux, command, target_flag, target.data(), format_flag, format, nullptr};
  const std::string text = tmux_lines(envp, argv);
  std::vector<std::string> terminals;
  // Takes only lines that end in a newline, so a last name cut off by the size limit or the wait
  // is dropped.
  for (std::size_t start = 0, end = text.find('\n'); end != std::string::npos;
       start = end + 1, end = text.find('\n', start)) {
    if (text.compare(start, 5, "/dev/") == 0) terminals.push_back(text.substr(start, end - start));
  }
  return terminals;
}

std::string tmux_passthrough(std::string_view bytes) {
  std::string wrapped = "\x1bPtmux;";
  // The frame takes 9 bytes of the 16; the eighth is room for doubled ESCs, and the string grows
  // if there are more.
  wrapped.reserve(bytes.size() + bytes.size() / 8 + 16);
  for (const char byte : bytes) {
    if (byte == '\x1b') wrapped += '\x1b';
    wrapped += byte;
  }
  wrapped += "\x1b\\";
  return wrapped;
}
