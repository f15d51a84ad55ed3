/*
 * Writes the graphics screen to a file, as a PNG or as the bare bytes of video memory, depending
 * on the path's ending. write_snapshot owns the file from opening to closing, while write_png only
 * writes into it. The first failure sets the reason, and later ones do not replace it.
 */
#include "platform/snapshot.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/screenimage.h"
#include "platform/settings.h"
#include "platform/video.h"

namespace {

// The case counts: "a.PNG" does not match and gets the raw bytes.
bool ends_with_png(const std::string& path) {
  return path.size() >= 4 && path.compare(path.size() - 4, 4, ".png") == 0;
}

bool write_png(std::FILE* file, std::string* error) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    *error = "out of memory";
    return false;
  }
  // Built before setjmp, so that the encoder's jump back skips no constructor and the buffer is
  // still freed on return.
  std::vector<uint8_t> rgb = screen_rgb(video_memory);
  // libpng reports an error in any call below by jumping back here, with a non-zero result.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    *error = "the PNG encoder failed";
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, kScreenWidth, kScreenHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int row = 0; row < kScreenHeight; ++row) {
    // One row is 640 * 3 = 1920 bytes.
    png_write_row(png, rgb.data() + static_cast<std::size_t>(row) * kScreenWidth * 3);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool write_snapshot(const std::string& path, std::string* error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    *error = std::strerror(errno);
    return false;
  }
  bool written;
  if (ends_with_png(path)) {
    written = write_png(file, error);
  } else {
    written = std::fwrite(video_memory.data(), 1, video_memory.size(), file) == video_memory.size();
    if (!written) *error = std::strerror(errno);
  }
  // Buffered bytes may reach the disk only now, so a full disk can show up here after every write
  // seemed to succeed.
  if (std::fflush(file) != 0 && written) {
    *error = std::strerror(errno);
    written = false;
  }
  // fclose stands first in the condition so that the file is closed even after a failure.
  if (std::fclose(file) != 0 && written) {
    *error = std::strerror(errno);
    written = false;
  }
  return written;
}

void write_snapshot_if_asked() {
  if (settings.snapshot_path.empty()) return;
  std::string error;
  if (!write_snapshot(settings.snapshot_path, &error)) {
    std::fprintf(stderr, "tavik: could not write snapshot %s: %s\n",
                 settings.snapshot_path.c_str(), error.c_str());
  }
}
