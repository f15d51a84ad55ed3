#include "frontends/snapshot.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "frontends/screenimage.h"
#include "host/printable.h"
#include "host/problems.h"
#include "host/settings.h"
#include "machine/palette.h"
#include "machine/videomemory.h"

namespace {

std::string protected_path;

// The display's pixel: 5 units wide and 12 tall, as 640 by 200 pixels fill a 4:3 screen. The
// 4:3 picture makes each pixel a block of that many whole pixels.
constexpr uint32_t kPixelWidthUnits = 5;
constexpr uint32_t kPixelHeightUnits = 12;

std::string lower_case(std::string text) {
  for (char& c : text) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return text;
}

// The path's extension in lower case, with its dot; empty when the name has none.
std::string extension_of(const std::string& path) {
  const std::size_t dot = path.find_last_of("./");
  if (dot == std::string::npos || path[dot] != '.') return "";
  return lower_case(path.substr(dot));
}

// Names that promise a picture of a type the snapshot is not: a raw dump there would mislead.
bool names_other_picture_type(const std::string& extension) {
  constexpr std::array<const char*, 7> kOtherTypes{".jpg",  ".jpeg", ".gif", ".bmp",
                                                   ".webp", ".tif",  ".tiff"};
  return std::find(kOtherTypes.begin(), kOtherTypes.end(), extension) != kOtherTypes.end();
}

constexpr uint32_t kFourThreeColumns = kScreenColumns * kPixelWidthUnits;

// The screen as it is, 640 by 200 RGB, the pixel shape in pHYs; or, for the 4:3 shape, every
// pixel a 5 by 12 block of a 16-colour palette image. The buffers come from the caller, as the
// encoder's errors jump back there past this frame.
void write_png_rows(png_structp png, png_infop info, const std::vector<uint8_t>& rgb,
                    std::vector<uint8_t>& line) {
  const bool four_three = settings.snapshot_shape == SnapshotShape::kFourThree;
  if (!four_three) {
    png_set_IHDR(png, info, kScreenColumns, kScreenRows, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Pixels per unit across and down: 12 and 5, so that each is 5 units wide and 12 tall.
    png_set_pHYs(png, info, kPixelHeightUnits, kPixelWidthUnits, PNG_RESOLUTION_UNKNOWN);
    png_write_info(png, info);
    for (int row = 0; row < kScreenRows; ++row) {
      png_write_row(png, rgb.data() + static_cast<std::size_t>(row) * kScreenColumns * 3);
    }
    return;
  }
  png_set_IHDR(png, info, kFourThreeColumns, kScreenRows * kPixelHeightUnits, 4,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::array<png_color, kDisplayColors.size()> palette{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    palette[i] = png_color{kDisplayColors[i].red, kDisplayColors[i].green, kDisplayColors[i].blue};
  }
  png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  png_write_info(png, info);
  for (int row = 0; row < kScreenRows; ++row) {
    std::fill(line.begin(), line.end(), 0);
    for (uint32_t x = 0; x < kFourThreeColumns; ++x) {
      const uint8_t color =
          screen_color_at(video_memory, static_cast<int>(x / kPixelWidthUnits), row);
      line[x / 2] |= static_cast<uint8_t>(x % 2 == 0 ? color << 4 : color);
    }
    for (uint32_t repeat = 0; repeat < kPixelHeightUnits; ++repeat) png_write_row(png, line.data());
  }
}

bool write_png(std::FILE* file, std::string* error) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    *error = "out of memory";
    return false;
  }
  const std::vector<uint8_t> rgb = screen_rgb(video_memory);
  std::vector<uint8_t> line(kFourThreeColumns / 2);  // two pixels a byte, the left one high
  errno = 0;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    // A failed write of the file is the usual cause, and its reason is the useful one.
    *error = errno != 0 ? std::strerror(errno) : "the PNG encoder failed";
    return false;
  }
  png_init_io(png, file);
  write_png_rows(png, info, rgb, line);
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
  if (extension_of(path) == ".png") {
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
  const std::string extension = extension_of(path);
  if (names_other_picture_type(extension)) {
    *error =
        "Tavik writes PNG snapshots (a name ending in .png) or raw video memory (any "
        "other name), not " +
        extension + " files";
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
