#include "frontends/snapshot.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "frontends/screenimage.h"
#include "host/printable.h"
#include "host/problems.h"
#include "host/settings.h"
#include "machine/videomemory.h"

namespace {

std::string protected_path;

bool ends_with_png(const std::string& path) {
  if (path.size() < 4) return false;
  std::string ending = path.substr(path.size() - 4);
  for (char& c : ending) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return ending == ".png";
}

bool write_png(std::FILE* file, std::string* error) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    *error = "out of memory";
    return false;
  }
  std::vector<uint8_t> rgb = screen_rgb(video_memory);
  errno = 0;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    // A failed write of the file is the usual cause, and its reason is the useful one.
    *error = errno != 0 ? std::strerror(errno) : "the PNG encoder failed";
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, kScreenColumns, kScreenRows, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int row = 0; row < kScreenRows; ++row) {
    png_write_row(png, rgb.data() + static_cast<std::size_t>(row) * kScreenColumns * 3);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat first {
  }, second{};
  return !a.empty() && !b.empty() && ::stat(a.c_str(), &first) == 0 &&
         ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

// The whole image into an open file, flushed to the disc: false with the reason otherwise.
bool write_contents(std::FILE* file, const std::string& path, std::string* error) {
  bool written;
  if (ends_with_png(path)) {
    written = write_png(file, error);
  } else {
    written = std::fwrite(video_memory.data(), 1, video_memory.size(), file) == video_memory.size();
  }
  if (written && (std::fflush(file) != 0 || ::fsync(::fileno(file)) != 0)) written = false;
  if (!written && error->empty()) *error = std::strerror(errno);
  return written;
}

}  // namespace

void protect_from_snapshot(const std::string& path) {
  protected_path = path;
}

// Written to a new file beside the path, then renamed over it: a link at the path is replaced,
// never followed, and a reader or a failure never leaves a half-written file there.
bool write_snapshot(const std::string& path, std::string* error) {
  error->clear();
  if (same_file(path, protected_path)) {
    *error = "it is the picture being viewed";
    return false;
  }
  std::string temporary = path + ".tavik-XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    *error = std::strerror(errno);
    return false;
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  std::FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) {
    *error = std::strerror(errno);
    ::close(fd);
    ::unlink(temporary.c_str());
    return false;
  }
  bool written = write_contents(file, path, error);
  if (std::fclose(file) != 0 && written) {
    *error = std::strerror(errno);
    written = false;
  }
  if (written && std::rename(temporary.c_str(), path.c_str()) != 0) {
    *error = std::strerror(errno);
    written = false;
  }
  if (!written) ::unlink(temporary.c_str());
  return written;
}

void write_snapshot_if_asked() {
  if (settings.snapshot_path.empty()) return;
  std::string error;
  if (!write_snapshot(settings.snapshot_path, &error)) {
    report_problem("tavik: could not write snapshot " + printable(settings.snapshot_path) + ": " +
                   error);
  }
}
