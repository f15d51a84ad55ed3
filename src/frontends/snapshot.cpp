#include "frontends/snapshot.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "frontends/presentation.h"
#include "host/pnglibrary.h"
#include "host/printable.h"
#include "host/problems.h"
#include "host/settings.h"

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
void write_png_rows(png_structp png, png_infop info, const ScreenColors& colors,
                    std::vector<uint8_t>& line, std::vector<uint8_t>& blocks) {
  const bool four_three = settings.snapshot_shape == SnapshotShape::kFourThree;
  if (!four_three) {
    libpng.set_IHDR(png, info, kScreenColumns, kScreenRows, 8, PNG_COLOR_TYPE_RGB,
                    PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Pixels per unit across and down: 12 and 5, so that each is 5 units wide and 12 tall.
    libpng.set_pHYs(png, info, kPixelHeightUnits, kPixelWidthUnits, PNG_RESOLUTION_UNKNOWN);
    libpng.write_info(png, info);
    for (int row = 0; row < kScreenRows; ++row) {
      screen_rgb_row(colors, row, line.data());
      libpng.write_row(png, line.data());
    }
    return;
  }
  libpng.set_IHDR(png, info, kFourThreeColumns, kScreenRows * kPixelHeightUnits, 4,
                  PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                  PNG_FILTER_TYPE_DEFAULT);
  std::array<png_color, kDisplayColorCount> palette{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    const DisplayRgb rgb = display_rgb(static_cast<uint8_t>(i));
    palette[i] = png_color{rgb.red, rgb.green, rgb.blue};
  }
  libpng.set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  libpng.write_info(png, info);
  for (int row = 0; row < kScreenRows; ++row) {
    screen_row_in_blocks(colors, row, static_cast<int>(kPixelWidthUnits), blocks.data());
    // Two pixels a byte, the left one high.
    for (uint32_t x = 0; x < kFourThreeColumns; x += 2) {
      line[x / 2] = static_cast<uint8_t>(blocks[x] << 4 | blocks[x + 1]);
    }
    for (uint32_t repeat = 0; repeat < kPixelHeightUnits; ++repeat)
      libpng.write_row(png, line.data());
  }
}

bool write_png(std::FILE* file, std::string* error) {
  if (!load_png_library()) {
    *error = std::string(kPngSoname) + " could not be loaded";
    return false;
  }
  png_structp png = libpng.create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? libpng.create_info_struct(png) : nullptr;
  if (info == nullptr) {
    libpng.destroy_write_struct(&png, nullptr);
    *error = "out of memory";
    return false;
  }
  const ScreenColors& colors = screen_colors();
  // A row of RGB, or of the 4:3 picture's pixels two a byte: the larger of the two.
  std::vector<uint8_t> line(std::max<std::size_t>(kScreenColumns * 3, kFourThreeColumns / 2));
  std::vector<uint8_t> blocks(kFourThreeColumns);  // a row of the 4:3 picture, a byte a pixel
  errno = 0;
  if (setjmp(png_jump_buffer(png))) {
    libpng.destroy_write_struct(&png, &info);
    // A failed write of the file is the usual cause, and its reason is the useful one.
    *error = errno != 0 ? std::strerror(errno) : "the PNG encoder failed";
    return false;
  }
  libpng.init_io(png, file);
  write_png_rows(png, info, colors, line, blocks);
  libpng.write_end(png, nullptr);
  libpng.destroy_write_struct(&png, &info);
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
    const std::span<const uint8_t> bytes = video_memory_bytes();
    written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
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
