#include "frontends/problembox.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "host/sdllibrary.h"
#include "host/settings.h"

namespace {

// A line's advice to run the program with the GIF89a setting, which someone who opened the
// file from a file manager cannot follow, becomes what the desktop offers for it.
std::string plain_words(const std::string& line) {
  const std::string setting = setting_with(Setting::kGif89a, Gif89aChoice::kShow);
  const std::size_t named = line.find(setting);
  if (named == std::string::npos) return line;
  const std::size_t sentence = line.rfind(". ", named);
  const std::size_t cut = sentence == std::string::npos ? 0 : sentence + 2;
  return line.substr(0, cut) +
         "To show it, open it with Tavik from the file manager's \"Open with\" menu: "
         "Tavik's entry there shows GIF89a files too.";
}

// As much as fits on each row, broken at the last space (which goes), slash or hyphen that
// allows it, or where the row is full when a word (a long path) has none.
void wrap_into(const std::string& line, std::string* text) {
  std::size_t start = 0;
  while (line.size() - start > kBoxTextColumns) {
    std::size_t end = start + kBoxTextColumns, next = end;
    for (std::size_t at = start + kBoxTextColumns; at > start; --at) {
      if (line[at] == ' ') {
        end = at;
        next = at + 1;
        break;
      }
      if (line[at - 1] == '/' || line[at - 1] == '-') {
        end = next = at;
        break;
      }
    }
    *text += line.substr(start, end - start) + "\n";
    start = next;
  }
  *text += line.substr(start);
}

// In the box's process: the group's end, its own included, once the program has gone.
void end_group(int) {
  ::kill(0, SIGKILL);
}

[[noreturn]] void run_box(const std::string& text, const std::string& title, SDL_Window* parent,
                          int display_fd, pid_t program) {
  ::setpgid(0, 0);
  struct sigaction action {};
  action.sa_handler = end_group;
  ::sigaction(SIGTERM, &action, nullptr);
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (::getppid() != program) end_group(0);  // gone before the line above
  // The program's connection to the display is shared with this process: what SDL writes on
  // it here (it raises the focused window after the box) goes nowhere instead.
  if (display_fd >= 0) {
    const int nowhere = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (nowhere >= 0) ::dup2(nowhere, display_fd);
  }
  // SDL shows the box with the display's own means (its own connection, or zenity).
  sdl.ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), parent);
  ::_exit(0);
}

}  // namespace

std::string problems_box_text(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    if (!text.empty()) text += "\n";
    wrap_into(plain_words(line), &text);
  }
  return text;
}

ProblemsBox start_problems_box(const std::vector<std::string>& lines, const std::string& title,
                               SDL_Window* parent, int display_fd) {
  ProblemsBox box;
  if (lines.empty() || !load_sdl_library()) return box;
  const std::string text = problems_box_text(lines);
  int gone[2];
  if (::pipe2(gone, O_CLOEXEC) != 0) return box;
  const pid_t program = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(gone[0]);
    run_box(text, title, parent, display_fd, program);
  }
  ::close(gone[1]);
  if (pid < 0) {
    ::close(gone[0]);
    return box;
  }
  // Both sides, so that the group exists before the program may need to end it.
  ::setpgid(pid, pid);
  box.pid = pid;
  box.gone_fd = gone[0];
  return box;
}

bool box_ended(const ProblemsBox& box) {
  if (box.gone_fd < 0) return true;
  pollfd gone{box.gone_fd, POLLIN, 0};
  return ::poll(&gone, 1, 0) > 0;
}

void end_problems_box(const ProblemsBox& box) {
  if (box.pid > 0) ::kill(-box.pid, SIGKILL);
}

void wait_problems_box(const ProblemsBox& box) {
  if (box.pid > 0) {
    while (::waitpid(box.pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  if (box.gone_fd >= 0) ::close(box.gone_fd);
}
