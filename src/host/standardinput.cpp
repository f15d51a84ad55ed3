/*
 * Recognises a picture name that means standard input, keeps that input on a descriptor of its own
 * and frees descriptor 0 for keys. The name and descriptor kept at start-up then decide whether
 * later opens and status queries use that input.
 */
#include "host/standardinput.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

std::string picture_name;
int picture_fd = -1;

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool names_standard_input(const char* name) {
  struct stat named {
  }, input{};
  if (::fstat(STDIN_FILENO, &input) != 0) return false;
  // Using lstat, even a dangling link called "-" counts as a file of that name.
  if (std::string(name) == "-") return ::lstat(name, &named) != 0 && errno == ENOENT;
  return ::stat(name, &named) == 0 && same_file(named, input);
}

}  // namespace

void take_picture_from_standard_input(const char* name) {
  if (!names_standard_input(name)) return;
  if (::isatty(STDIN_FILENO) != 0) {
    picture_fd = STDIN_FILENO;
  } else {
    // The copy is made before dup2 replaces descriptor 0, and numbered 3 or higher to stay clear
    // of the standard three.
    picture_fd = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (picture_fd < 0) return;
    int keys = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (keys < 0) keys = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (keys >= 0) {
      ::dup2(keys, STDIN_FILENO);
      ::close(keys);
    }
  }
  picture_name = name;
}

int open_standard_input_picture(const char* name) {
  if (picture_fd < 0 || picture_name != name) return -1;
  // The duplicate shares its file offset with picture_fd, so reading through one moves the other.
  return ::fcntl(picture_fd, F_DUPFD_CLOEXEC, 0);
}

bool picture_is_standard_input() {
  return picture_fd >= 0;
}

bool picture_file_status(const char* name, struct stat* status) {
  if (picture_fd >= 0 && picture_name == name) return ::fstat(picture_fd, status) == 0;
  return ::stat(name, status) == 0;
}
