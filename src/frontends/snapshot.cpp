#include "frontends/snapshot.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "frontends/presentation.h"
#include "host/fatalsignals.h"
#include "host/pnglibrary.h"
#include "host/printable.h"
#include "host/problems.h"
#include "host/settings.h"

namespace {

// The file being viewed.
bool picture_known = false;
dev_t picture_device = 0;
ino_t picture_inode = 0;

bool unnamed_files_used = true;

// Temporary files are named in the target's folder with a short name of their own, so that any
// name the file system allows can be a snapshot's.
constexpr char kTemporaryPrefix[] = ".tavik-";
// The temporary file's name while one exists under it, for the signal handlers. It is noted
// with the signals held, so that none comes between a name's making and its noting.
std::array<char, PATH_MAX + 16> temporary_name{};
volatile sig_atomic_t temporary_named = 0;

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

// What libpng says, kept rather than printed: a failure's reason when the file system gives
// none, and the first warning.
struct PngMessages {
  std::string error;
  std::string warning;
};

// Never returns: the jump goes back to write_png.
void png_failed(png_structp png, png_const_charp message) {
  static_cast<PngMessages*>(libpng.get_error_ptr(png))->error = message;
  libpng.longjmp(png, 1);
}

void png_warned(png_structp png, png_const_charp message) {
  auto* messages = static_cast<PngMessages*>(libpng.get_error_ptr(png));
  if (messages->warning.empty()) messages->warning = message;
}

bool write_png(std::FILE* file, std::string* error, std::string* warning) {
  if (!load_png_library()) {
    *error = std::string(kPngSoname) + " could not be loaded";
    return false;
  }
  PngMessages messages;
  png_structp png =
      libpng.create_write_struct(PNG_LIBPNG_VER_STRING, &messages, png_failed, png_warned);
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
    *error = errno != 0 ? std::strerror(errno) : "the PNG encoder failed: " + messages.error;
    return false;
  }
  libpng.init_io(png, file);
  write_png_rows(png, info, colors, line, blocks);
  libpng.write_end(png, nullptr);
  libpng.destroy_write_struct(&png, &info);
  *warning = messages.warning;
  return true;
}

// The whole image into an open file, flushed to the disc: false with the reason otherwise.
bool write_contents(std::FILE* file, const std::string& path, std::string* error,
                    std::string* warning) {
  bool written;
  if (extension_of(path) == ".png") {
    written = write_png(file, error, warning);
  } else {
    const std::span<const uint8_t> bytes = video_memory_bytes();
    written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  }
  if (written && (std::fflush(file) != 0 || ::fsync(::fileno(file)) != 0)) written = false;
  if (!written && error->empty()) *error = std::strerror(errno);
  return written;
}

// Whether the path is a link to one of the process's descriptors, as /dev/stdout is: replacing
// such a link would take the name from every other program.
bool links_to_a_descriptor(const std::string& path) {
  constexpr std::string_view kDescriptors = "/proc/";
  std::array<char, kDescriptors.size()> target{};
  const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
  return length == static_cast<ssize_t>(target.size()) &&
         std::string_view(target.data(), target.size()) == kDescriptors;
}

// Why what stands at the path must stay: it is the picture being viewed, or no regular file
// (a named pipe, a device, a socket, a folder, a descriptor's link), which a snapshot would
// turn into one. Empty when nothing stands there or it may be replaced; *old then holds a
// regular file's status.
std::string reason_to_keep(const std::string& path, struct stat* old, bool* exists) {
  *exists = ::stat(path.c_str(), old) == 0;
  if (links_to_a_descriptor(path)) return "it is a link to a descriptor, not a regular file";
  if (!*exists) return "";
  if (picture_known && old->st_dev == picture_device && old->st_ino == picture_inode) {
    return "it is the picture being viewed";
  }
  if (S_ISREG(old->st_mode)) return "";
  if (S_ISDIR(old->st_mode)) return std::strerror(EISDIR);
  if (S_ISFIFO(old->st_mode)) return "it is a named pipe, not a regular file";
  if (S_ISSOCK(old->st_mode)) return "it is a socket, not a regular file";
  return "it is a device, not a regular file";
}

// The folder that holds the path, where its temporary file goes, so that a rename can put it
// in the path's place.
std::string folder_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Puts a temporary file's name, with its last six letters still to choose, in temporary_name;
// false when it does not fit.
bool set_temporary_template(const std::string& folder) {
  const std::string name = folder + "/" + kTemporaryPrefix + "XXXXXX";
  if (name.size() >= temporary_name.size()) return false;
  std::memcpy(temporary_name.data(), name.c_str(), name.size() + 1);
  return true;
}

// Six letters and digits of chance at the end of temporary_name.
void choose_temporary_letters() {
  constexpr std::string_view kLetters =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  constexpr std::size_t kChosen = 6;
  uint64_t chance = 0;
  if (::getrandom(&chance, sizeof chance, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof chance)) {
    // Without the kernel's randomness, the time, the process and a count still make names
    // that differ from try to try.
    static uint64_t tries = 0;
    chance = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
             (static_cast<uint64_t>(::getpid()) << 40) ^ (++tries << 52);
  }
  char* letters = temporary_name.data() + std::strlen(temporary_name.data()) - kChosen;
  for (std::size_t i = 0; i < kChosen; ++i, chance >>= 8) {
    letters[i] = kLetters[(chance & 0xFF) % kLetters.size()];
  }
}

// An unnamed file in the folder: nothing is left of it, whatever ends the program, until it is
// linked in. -1 where the file system has none.
int create_unnamed_file(const std::string& folder) {
  return ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
}

// A file under a temporary name in the folder, the name noted for the signal handlers.
int create_named_file(const std::string& folder, std::string* error) {
  if (!set_temporary_template(folder)) {
    *error = std::strerror(ENAMETOOLONG);
    return -1;
  }
  hold_fatal_signals();
  const int fd = ::mkostemp(temporary_name.data(), O_CLOEXEC);
  const int reason = errno;
  temporary_named = fd >= 0 ? 1 : 0;
  release_fatal_signals();
  if (fd < 0) *error = std::strerror(reason);
  return fd;
}

// A replaced file keeps its permissions, and its owner and group where the user may give them;
// a new one gets what the umask leaves of 0666, as any new file.
void take_permissions(int fd, const struct stat* old) {
  if (old == nullptr) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    return;
  }
  if (::fchown(fd, old->st_uid, old->st_gid) != 0) {
    // Not the old owner, then, but perhaps the old group; else the user's own, as on any file
    // the user writes.
    [[maybe_unused]] const int group_kept = ::fchown(fd, static_cast<uid_t>(-1), old->st_gid);
  }
  ::fchmod(fd, old->st_mode & 0777);
}

// Gives the unnamed file fd a name; -1 with errno set when it cannot.
int link_unnamed_file(int fd, const char* name) {
  const std::string descriptor = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, descriptor.c_str(), AT_FDCWD, name, AT_SYMLINK_FOLLOW) == 0) return 0;
  if (errno != ENOENT) return -1;
  // Without /proc, only a process that may read any folder links a descriptor in.
  return ::linkat(fd, "", AT_FDCWD, name, AT_EMPTY_PATH);
}

// The noted temporary name over the path; the name is forgotten either way, and removed when
// the rename failed. Called with the signals held.
bool rename_temporary_over(const std::string& path) {
  const bool renamed = ::rename(temporary_name.data(), path.c_str()) == 0;
  const int reason = errno;
  if (!renamed) ::unlink(temporary_name.data());
  temporary_named = 0;
  errno = reason;
  return renamed;
}

enum class Outcome { kWritten, kFailed, kNoUnnamedFile };

// Puts the complete unnamed file at the path. Where nothing stands there, a link does it at
// once. What stands there only a rename replaces, so the file is linked in under a temporary
// name first, noted for the handlers, and renamed over it: only a SIGKILL between the two
// steps can leave that name behind.
Outcome publish_unnamed_file(int fd, const std::string& path, const std::string& folder,
                             std::string* error) {
  constexpr int kTries = 100;  // for names of chance that are taken
  Outcome outcome = Outcome::kNoUnnamedFile;
  hold_fatal_signals();
  if (link_unnamed_file(fd, path.c_str()) == 0) {
    outcome = Outcome::kWritten;
  } else if (errno == EEXIST && set_temporary_template(folder)) {
    int linked = -1;
    for (int i = 0; i < kTries && linked != 0; ++i) {
      choose_temporary_letters();
      linked = link_unnamed_file(fd, temporary_name.data());
      if (linked != 0 && errno != EEXIST) break;
    }
    if (linked == 0) {
      temporary_named = 1;
      outcome = rename_temporary_over(path) ? Outcome::kWritten : Outcome::kFailed;
    }
  }
  const int reason = errno;
  release_fatal_signals();
  if (outcome == Outcome::kFailed) *error = std::strerror(reason);
  return outcome;
}

Outcome publish_named_file(const std::string& path, std::string* error) {
  hold_fatal_signals();
  const bool renamed = rename_temporary_over(path);
  const int reason = errno;
  release_fatal_signals();
  if (!renamed) *error = std::strerror(reason);
  return renamed ? Outcome::kWritten : Outcome::kFailed;
}

void remove_named_temporary() {
  hold_fatal_signals();
  remove_snapshot_temporary();
  release_fatal_signals();
}

// The screen into a new file in the path's folder, which then takes the path's place; old is
// the status of the file there, when there is one.
Outcome write_and_rename(const std::string& path, const struct stat* old, bool unnamed,
                         std::string* error) {
  const std::string folder = folder_of(path);
  const int fd = unnamed ? create_unnamed_file(folder) : create_named_file(folder, error);
  if (fd < 0) return unnamed ? Outcome::kNoUnnamedFile : Outcome::kFailed;
  take_permissions(fd, old);
  // The stream has a descriptor of its own: fd stays open after the stream's close, to link
  // the unnamed file in.
  const int stream_fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  std::FILE* file = stream_fd >= 0 ? ::fdopen(stream_fd, "wb") : nullptr;
  if (file == nullptr) {
    *error = std::strerror(errno);
    if (stream_fd >= 0) ::close(stream_fd);
  }
  std::string warning;
  bool written = file != nullptr && write_contents(file, path, error, &warning);
  if (file != nullptr && std::fclose(file) != 0 && written) {
    *error = std::strerror(errno);
    written = false;
  }
  // What stands at the path may have changed while the screen was written.
  if (written) {
    struct stat now {};
    bool exists = false;
    *error = reason_to_keep(path, &now, &exists);
    written = error->empty();
  }
  Outcome outcome = Outcome::kFailed;
  if (written) {
    outcome =
        unnamed ? publish_unnamed_file(fd, path, folder, error) : publish_named_file(path, error);
  }
  ::close(fd);
  if (outcome != Outcome::kWritten) remove_named_temporary();
  if (outcome == Outcome::kWritten && !warning.empty()) {
    report_problem("tavik: snapshot " + printable(path) +
                   " written, but the PNG encoder warned: " + warning);
  }
  return outcome;
}

}  // namespace

void protect_from_snapshot(dev_t device, ino_t inode) {
  picture_known = true;
  picture_device = device;
  picture_inode = inode;
}

// Written to a new file in the same folder, which then takes the path's place: a link at the
// path is replaced, never followed, and a reader or a failure never finds a half-written file
// there.
bool write_snapshot(const std::string& path, std::string* error) {
  struct stat old {};
  bool exists = false;
  *error = reason_to_keep(path, &old, &exists);
  if (!error->empty()) return false;
  const std::string extension = extension_of(path);
  if (names_other_picture_type(extension)) {
    *error =
        "Tavik writes PNG snapshots (a name ending in .png) or raw video memory (any "
        "other name), not " +
        extension + " files";
    return false;
  }
  const struct stat* replaced = exists ? &old : nullptr;
  Outcome outcome = write_and_rename(path, replaced, unnamed_files_used, error);
  // A file system without unnamed files, or one that cannot link them in: a named one.
  if (outcome == Outcome::kNoUnnamedFile) {
    error->clear();
    outcome = write_and_rename(path, replaced, false, error);
  }
  return outcome == Outcome::kWritten;
}

void write_snapshot_if_asked() {
  if (settings.snapshot_path.empty()) return;
  std::string error;
  if (!write_snapshot(settings.snapshot_path, &error)) {
    report_problem("tavik: could not write snapshot " + printable(settings.snapshot_path) + ": " +
                   error);
  }
}

void remove_snapshot_temporary() {
  if (temporary_named) ::unlink(temporary_name.data());
  temporary_named = 0;
}

void use_unnamed_snapshot_files(bool used) {
  unnamed_files_used = used;
}

void reset_snapshot() {
  picture_known = false;
  picture_device = 0;
  picture_inode = 0;
  unnamed_files_used = true;
}
