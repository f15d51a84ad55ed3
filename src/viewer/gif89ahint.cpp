#include "viewer/gif89ahint.h"

#include <sys/stat.h>

#include <array>
#include <cstdint>

#include "gif/bytereader.h"
#include "gif/viewing.h"
#include "host/printable.h"
#include "host/settings.h"
#include "host/standardinput.h"
#include "platform/files.h"

namespace {

enum class Kind { kUnknown, kStill, kTransparentStill, kAnimation };

constexpr int16_t kGraphicControlLabel = 0xF9;
constexpr int16_t kTransparencyFlag = 0x01;

// The file's bytes from the start, through a buffer of its own, apart from the byte reader's.
struct Scan {
  std::array<uint8_t, 4096> buffer{};
  int16_t count = 0;
  int16_t index = 0;
  bool ended = false;
};

int16_t next_byte(Scan& scan) {
  if (scan.index >= scan.count) {
    if (scan.ended) return -1;
    scan.count = file_read(gif_file, scan.buffer.data(), static_cast<uint16_t>(scan.buffer.size()));
    scan.index = 0;
    if (scan.count <= 0) {
      scan.ended = true;
      return -1;
    }
  }
  return scan.buffer[static_cast<std::size_t>(scan.index++)];
}

bool skip_bytes(Scan& scan, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    if (next_byte(scan) < 0) return false;
  }
  return true;
}

// Skips a colour map when the flags byte announces one.
bool skip_color_map(Scan& scan, int16_t flags) {
  return (flags & 0x80) == 0 || skip_bytes(scan, 3u << ((flags & 0x07) + 1));
}

bool skip_sub_blocks(Scan& scan) {
  for (int16_t length = next_byte(scan); length != 0; length = next_byte(scan)) {
    if (length < 0 || !skip_bytes(scan, static_cast<uint32_t>(length))) return false;
  }
  return true;
}

// An extension after its label; a graphic control block's transparency flag sets *transparent.
bool skip_extension(Scan& scan, bool* transparent) {
  const int16_t label = next_byte(scan);
  if (label < 0) return false;
  const int16_t length = next_byte(scan);
  if (length < 0) return false;
  if (label == kGraphicControlLabel && length >= 1) {
    const int16_t flags = next_byte(scan);
    if (flags < 0 || !skip_bytes(scan, static_cast<uint32_t>(length - 1))) return false;
    if ((flags & kTransparencyFlag) != 0) *transparent = true;
  } else if (!skip_bytes(scan, static_cast<uint32_t>(length))) {
    return false;
  }
  return length == 0 || skip_sub_blocks(scan);
}

// A still is one image and the trailer; a second image makes an animation (or a collage that
// only the GIF89a rules lay out), and a file that cannot be walked to its end is unknown.
// Transparent pixels keep what the screen had, which under -h is the image's own other row of
// the pair: no GIF87a file shows that.
Kind walk_blocks(Scan& scan) {
  if (!skip_bytes(scan, 10)) return Kind::kUnknown;
  const int16_t screen_flags = next_byte(scan);
  if (screen_flags < 0 || !skip_bytes(scan, 2) || !skip_color_map(scan, screen_flags)) {
    return Kind::kUnknown;
  }
  int images = 0;
  bool transparent = false;
  for (;;) {
    const int16_t block = next_byte(scan);
    if (block == ';' && images == 1) return transparent ? Kind::kTransparentStill : Kind::kStill;
    if (block == ';') return Kind::kUnknown;
    if (block == ',') {
      if (++images > 1) return Kind::kAnimation;
      if (!skip_bytes(scan, 8)) return Kind::kUnknown;
      const int16_t image_flags = next_byte(scan);
      if (image_flags < 0 || !skip_color_map(scan, image_flags) || next_byte(scan) < 0 ||
          !skip_sub_blocks(scan)) {
        return Kind::kUnknown;
      }
    } else if (block == '!') {
      if (!skip_extension(scan, &transparent)) return Kind::kUnknown;
    } else {
      return Kind::kUnknown;
    }
  }
}

// Walks the file from its start and puts the read position back; a pipe cannot be walked.
Kind kind_of_open_file() {
  const auto position = static_cast<int32_t>(file_bytes_read);
  if (file_seek(gif_file, 0) != 0) return Kind::kUnknown;
  Scan scan;
  const Kind kind = walk_blocks(scan);
  return file_seek(gif_file, position) == position ? kind : Kind::kUnknown;
}

bool path_exists(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0;
}

// "dir/new.gif" gives "dir/new-gif87.gif", or "dir/new-gif87-2.gif" and on while a file
// has the name; empty when none is free.
std::string free_copy_name(const std::string& name) {
  std::string stem = name;
  const std::size_t dot = stem.find_last_of("./");
  if (dot != std::string::npos && stem[dot] == '.' && dot > 0 && stem[dot - 1] != '/') {
    stem.erase(dot);
  }
  for (int number = 1; number < 100; ++number) {
    const std::string copy =
        stem + "-gif87" + (number == 1 ? "" : "-" + std::to_string(number)) + ".gif";
    if (!path_exists(copy)) return copy;
  }
  return "";
}

// Every hint says so; a hint after drawing adds what was drawn to it.
constexpr const char* kRefused = "Tavik shows GIF87a files";

}  // namespace

std::string gif89a_hint() {
  const std::string refused = std::string(kRefused) + ". ";
  const std::string show =
      "To show it, run it with " + setting_with(Setting::kGif89a, Gif89aChoice::kShow);
  const Kind kind = picture_is_standard_input() ? Kind::kUnknown : kind_of_open_file();
  if (kind == Kind::kAnimation) {
    return "a GIF89a animation; " + refused + show + " (no GIF87a file holds its animation)";
  }
  if (kind == Kind::kTransparentStill) {
    return "a GIF89a file with transparent pixels; " + refused + show +
           " (no GIF87a file shows them so)";
  }
  const std::string name(gif_name.data());
  const std::string copy = kind == Kind::kStill ? free_copy_name(name) : "";
  if (copy.empty()) return "a GIF89a file; " + refused + show;
  // set -C keeps the shell from replacing a file that has the name by then.
  return "a GIF89a file; " + refused + show +
         ", or write a GIF87a copy beside it: (set -C; convert " + shell_word(printable(name)) +
         " GIF87:- >" + shell_word(printable(copy)) + ")";
}

std::string gif89a_hint_after_drawing(const std::string& hint) {
  std::string drawn = hint;
  const std::size_t at = drawn.find(kRefused);
  if (at != std::string::npos) {
    drawn.insert(at + std::char_traits<char>::length(kRefused),
                 ", and drew its images without their transparency, delays and loops");
  }
  return drawn;
}
