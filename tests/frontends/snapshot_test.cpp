/*
 * Follows a snapshot from pixels in video memory to a file on disc. Tests draw with putpixel, then
 * either call write_snapshot or switch from graphics to text with settings.snapshot_path set, and
 * read the result back through libpng, a stream or stat. The base fixture resets the program's
 * state and provides a folder whose entries can be counted to find leftovers. A derived fixture
 * runs the tests of file handling twice, once for each way of making the file. Refused and failed
 * writes are judged by their reason and by what is still in the folder.
 */
#include "frontends/snapshot.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "host/fatalsignals.h"
#include "host/problems.h"
#include "host/settings.h"
#include "platform/video.h"
#include "raster/putpixel.h"
#include "support/program.h"

namespace {

std::string contents_of(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Counts every kind of entry, hidden names, links and subfolders included, so a temporary file
// shows up whatever it is called.
std::size_t files_in(const std::filesystem::path& folder) {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

// Each name is followed by a space: an empty folder gives an empty string and a lone snapshot
// gives "shot.raw ", which the termination test compares exactly.
std::string names_in(const std::filesystem::path& folder) {
  std::string names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names += entry.path().filename().string() + " ";
  }
  return names;
}

// The process id in the folder's name keeps test processes that run at the same time apart. The
// folder goes after each test, so entry counts start from zero.
class Snapshot : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_program();
    folder_ =
        std::filesystem::temp_directory_path() / ("tavik-snapshot-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::filesystem::path folder_;
};

TEST_F(Snapshot, PngHoldsTheDisplayColoursOfTheScreen) {
  set_video_mode(kGraphicsMode);
  // The colour comes first, then column and row. Colour 12 at 5, 7 must be read back as 255, 85,
  // 85, and colour 6 in the last pixel of the screen as 170, 85, 0.
  putpixel(12, 5, 7);
  putpixel(6, 639, 199);
  const std::string path = (folder_ / "screen.png").string();
  std::string error;
  ASSERT_TRUE(write_snapshot(path, &error)) << error;

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
  EXPECT_EQ(image.width, 640u);
  EXPECT_EQ(image.height, 200u);
  // The format is set between the two reading steps: it makes libpng turn palette numbers into
  // three bytes a pixel, and PNG_IMAGE_SIZE below depends on it.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  auto at = [&](int x, int y) {
    const uint8_t* p = &rgb[(static_cast<std::size_t>(y) * 640 + x) * 3];
    return std::vector<int>{p[0], p[1], p[2]};
  };
  EXPECT_EQ(at(5, 7), (std::vector<int>{255, 85, 85}));
  EXPECT_EQ(at(639, 199), (std::vector<int>{170, 85, 0}));
  // The right-hand neighbour stays black, so the pixel has not spread.
  EXPECT_EQ(at(6, 7), (std::vector<int>{0, 0, 0}));
}

TEST_F(Snapshot, PngHoldsTheDisplaysPixelShape) {
  const std::string path = (folder_ / "screen.png").string();
  std::string error;
  ASSERT_TRUE(write_snapshot(path, &error)) << error;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  // The simplified png_image interface does not give the pHYs chunk, so this test reads the header
  // with the lower-level calls.
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, file);
  png_read_info(png, info);
  png_uint_32 across = 0, down = 0;
  int unit = -1;
  ASSERT_TRUE(png_get_pHYs(png, info, &across, &down, &unit));
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  // 12 pixels across and 5 down to a unit: each pixel 5 wide and 12 tall.
  EXPECT_EQ(across, 12u);
  EXPECT_EQ(down, 5u);
  // With no unit the two numbers are a ratio, not a size: 640 / 12 is about 53.3 and 200 / 5 is
  // 40, which makes the screen 4 to 3.
  EXPECT_EQ(unit, PNG_RESOLUTION_UNKNOWN);
}

TEST_F(Snapshot, FourThreeShapeMakesEachPixelAFiveByTwelveBlockOfItsColour) {
  set_video_mode(kGraphicsMode);
  putpixel(12, 5, 7);
  putpixel(6, 639, 199);
  settings.snapshot_shape = SnapshotShape::kFourThree;
  const std::string path = (folder_ / "screen.png").string();
  std::string error;
  const bool written = write_snapshot(path, &error);
  // Put back before the assertion, which would leave the function on failure with the changed
  // shape still set.
  settings.snapshot_shape = SnapshotShape::kScreen;
  ASSERT_TRUE(written) << error;

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
  // 640 pixels of 5 and 200 of 12 give 3200 by 2400, exactly 4:3.
  EXPECT_EQ(image.width, 3200u);
  EXPECT_EQ(image.height, 2400u);
  // The enlarged picture still has a palette of 16 entries.
  EXPECT_EQ(image.colormap_entries, 16u);
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  // Each colour must fill its pixel's block and nothing else; the rest is black.
  std::size_t light_red = 0, brown = 0, not_black = 0;
  for (uint32_t y = 0; y < 2400; ++y) {
    for (uint32_t x = 0; x < 3200; ++x) {
      const uint8_t* p = &rgb[(static_cast<std::size_t>(y) * 3200 + x) * 3];
      const bool in_first = x / 5 == 5 && y / 12 == 7, in_second = x / 5 == 639 && y / 12 == 199;
      // A pixel of this colour outside its block adds a million, so the sum is 60 (5 by 12) only
      // when the block is full and the colour appears nowhere else. The first block spans x 25 to
      // 29 and y 84 to 95.
      if (p[0] == 255 && p[1] == 85 && p[2] == 85) light_red += in_first ? 1 : 1000000;
      if (p[0] == 170 && p[1] == 85 && p[2] == 0) brown += in_second ? 1 : 1000000;
      if (!in_first && !in_second && p[0] + p[1] + p[2] != 0) ++not_black;
    }
  }
  EXPECT_EQ(light_red, 60u);
  EXPECT_EQ(brown, 60u);
  EXPECT_EQ(not_black, 0u);
}

TEST_F(Snapshot, NamesOfOtherPictureTypesGetNoFile) {
  for (const char* name :
       {"out.jpg", "out.JPEG", "out.gif", "out.bmp", "out.webp", "out.tif", "out.tiff"}) {
    std::string error;
    EXPECT_FALSE(write_snapshot((folder_ / name).string(), &error)) << name;
    EXPECT_NE(error.find("PNG"), std::string::npos) << name << ": " << error;
  }
  // A refusal must come without even an empty file being left.
  EXPECT_EQ(files_in(folder_), 0u);
  std::string error;
  // Only a known ending after the last dot is refused: here it is "raw", missing, or "jpg2", so
  // each name gets the 65536 bytes of raw memory.
  for (const char* name : {"out.jpg.raw", "jpg", "out.jpg2"}) {
    ASSERT_TRUE(write_snapshot((folder_ / name).string(), &error)) << name << ": " << error;
    EXPECT_EQ(std::filesystem::file_size(folder_ / name), 65536u) << name;
  }
}

TEST_F(Snapshot, OtherPathsGetTheRawVideoMemoryAtTheSwitchToText) {
  settings.snapshot_path = (folder_ / "screen.raw").string();
  set_video_mode(kGraphicsMode);
  putpixel(15, 0, 1);
  // A copy, because video_memory is live and the mode switch may change it before the comparison.
  const auto memory_before_switch = video_memory;
  set_video_mode(kTextMode);
  std::ifstream in(settings.snapshot_path, std::ios::binary);
  const std::vector<uint8_t> raw((std::istreambuf_iterator<char>(in)), {});
  ASSERT_EQ(raw.size(), 65536u);
  EXPECT_TRUE(std::equal(raw.begin(), raw.end(), memory_before_switch.begin()));
  // Row 1 is odd, so it starts at 0x2000, and column 0 is the top bit of its byte: the pixel drawn
  // above gives 0x80.
  EXPECT_EQ(raw[0x2000], 0x80);
}

TEST_F(Snapshot, FailedWriteIsKeptForTheEndWithThePathAndReason) {
  settings.snapshot_path = (folder_ / "no-such-folder" / "screen.png").string();
  set_video_mode(kGraphicsMode);
  set_video_mode(kTextMode);
  // The mode switch hands back no error here, so the failure has to be found among the reported
  // problems, and just once.
  ASSERT_EQ(reported_problems().size(), 1u);
  const std::string& message = reported_problems()[0];
  EXPECT_NE(message.find(settings.snapshot_path), std::string::npos) << message;
  EXPECT_NE(message.find("No such file or directory"), std::string::npos) << message;
}

TEST_F(Snapshot, PngEndingIsMatchedInAnyCase) {
  const std::string path = (folder_ / "screen.PnG").string();
  std::string error;
  ASSERT_TRUE(write_snapshot(path, &error)) << error;
  std::ifstream in(path, std::ios::binary);
  char signature[8] = {};
  in.read(signature, 8);
  // A PNG file starts with a byte that is not a letter, followed by "PNG".
  EXPECT_EQ(std::string(signature + 1, 3), "PNG");
}

TEST_F(Snapshot, LinkAtThePathIsReplacedNeverFollowed) {
  std::ofstream(folder_ / "victim.txt") << "keep me";
  std::filesystem::create_symlink("victim.txt", folder_ / "link.raw");
  // Opening this link for writing would create its missing target, which is why the target's
  // absence is checked below.
  std::filesystem::create_symlink("created-by-link.txt", folder_ / "dangling.raw");
  std::string error;
  ASSERT_TRUE(write_snapshot((folder_ / "link.raw").string(), &error)) << error;
  ASSERT_TRUE(write_snapshot((folder_ / "dangling.raw").string(), &error)) << error;
  EXPECT_EQ(contents_of(folder_ / "victim.txt"), "keep me");
  EXPECT_FALSE(std::filesystem::exists(folder_ / "created-by-link.txt"));
  EXPECT_FALSE(std::filesystem::is_symlink(folder_ / "link.raw"));
  EXPECT_EQ(std::filesystem::file_size(folder_ / "link.raw"), 65536u);
}

// Each way a snapshot is written: into an unnamed file linked in at the end, or, as on file
// systems without unnamed files, under a temporary name from the start.
class SnapshotFiles : public Snapshot, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    Snapshot::SetUp();
    // True selects the unnamed file, false the temporary name.
    use_unnamed_snapshot_files(GetParam());
  }
  void TearDown() override {
    // The choice outlives the test object, so it is set back here, where it also happens after a
    // failed assertion.
    use_unnamed_snapshot_files(true);
    Snapshot::TearDown();
  }
};

// Bool() yields false and true, so each TEST_P runs in both ways; the names replace the bare index
// in the test's output.
INSTANTIATE_TEST_SUITE_P(Ways, SnapshotFiles, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& way) {
                           return way.param ? "Unnamed" : "Named";
                         });

// A full disc, as the file size limit gives it: the old snapshot stays whole, no temporary
// file is left behind, and the one reason is all that is said (libpng prints nothing).
TEST_P(SnapshotFiles, FailedWriteLeavesTheOldFileAndNoTemporaryOneAndOneReason) {
  for (const char* name : {"old.raw", "old.png"}) {
    const auto path = folder_ / name;
    std::ofstream(path) << "the old snapshot";
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // Writing past the limit raises SIGXFSZ, which would end the process. While it is ignored the
    // write fails with EFBIG instead, the "File too large" expected below.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, since a process without privileges could not raise a lowered
    // hard limit again.
    small.rlim_cur = 200;  // below even a black screen's PNG
    ::setrlimit(RLIMIT_FSIZE, &small);
    std::string error;
    ::testing::internal::CaptureStderr();
    const bool written = write_snapshot(path.string(), &error);
    // Results are gathered first and checked after the limit and handler are restored, because the
    // limit would also apply to test output sent to a file.
    const std::string printed = ::testing::internal::GetCapturedStderr();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_FALSE(written) << name;
    EXPECT_EQ(error, "File too large") << name;
    EXPECT_EQ(printed, "") << name;
    EXPECT_EQ(contents_of(path), "the old snapshot") << name;
    EXPECT_EQ(files_in(folder_), 1u) << name;
    std::filesystem::remove(path);
  }
}

TEST_P(SnapshotFiles, ReplacedFileKeepsItsPermissionsAndOwner) {
  // 0444 matters most: its owner may not open it for writing, yet the snapshot must replace it and
  // leave it read-only.
  for (const mode_t mode : {0600, 0640, 0755, 0444}) {
    const auto path = folder_ / "kept.raw";
    std::ofstream(path) << "old";
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
    // Another owner and group, which only a user who may give them can keep.
    const bool may_give_owner = ::geteuid() == 0;
    if (may_give_owner) {
      ASSERT_EQ(::chown(path.c_str(), 4321, 5432), 0);
    }
    std::string error;
    ASSERT_TRUE(write_snapshot(path.string(), &error)) << error;
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    // The mask drops the file type from st_mode and keeps the permission and set-id bits.
    EXPECT_EQ(status.st_mode & 07777, mode) << std::oct << mode;
    EXPECT_EQ(status.st_size, 65536);
    if (may_give_owner) {
      EXPECT_EQ(status.st_uid, 4321u);
      EXPECT_EQ(status.st_gid, 5432u);
    }
    std::filesystem::remove(path);
  }
  // A new file gets what the umask leaves.
  const mode_t mask = ::umask(027);
  std::string error;
  // The umask belongs to the whole process, so the result is kept and the mask restored before
  // anything is asserted.
  const bool written = write_snapshot((folder_ / "new.raw").string(), &error);
  ::umask(mask);
  ASSERT_TRUE(written) << error;
  struct stat status {};
  ASSERT_EQ(::stat((folder_ / "new.raw").c_str(), &status), 0);
  // 0666 without the bits of 027 is 0640.
  EXPECT_EQ(status.st_mode & 07777, 0640u);
}

// The temporary file has a short name of its own: a name of any length the file system allows
// can be written.
TEST_P(SnapshotFiles, AnyNameTheFileSystemAllowsIsWritten) {
  // 255 bytes is the usual limit for a name on Linux. A temporary name made by lengthening the
  // snapshot's own would not fit at 255, and would have five bytes to spare at 250.
  for (const std::size_t length : {250u, 255u}) {
    const std::string name = std::string(length - 4, 'n') + ".png";
    std::string error;
    ASSERT_TRUE(write_snapshot((folder_ / name).string(), &error)) << length << ": " << error;
    EXPECT_EQ(contents_of(folder_ / name).substr(1, 3), "PNG") << length;
    EXPECT_EQ(files_in(folder_), 1u) << length;
    std::filesystem::remove(folder_ / name);
  }
}

// A process that writes a snapshot, or replaces one again and again, until a signal ends it:
// whatever the moment, nothing is left but the snapshot, whole. A new snapshot in an unnamed
// file is linked in at once, so not even SIGKILL leaves anything of it.
TEST_P(SnapshotFiles, TerminationAtAnyMomentOfTheWriteLeavesNoTemporaryFile) {
  const auto path = folder_ / "shot.raw";
  struct Case {
    int signal_number;
    bool replacing;
  };
  std::vector<Case> cases{{SIGTERM, false}, {SIGTERM, true}};
  // No handler can run on SIGKILL, so nothing could clean up after it; it is tried only where no
  // temporary name should exist.
  if (GetParam()) cases.push_back({SIGKILL, false});
  // Seeds the random wait before the signal: under 1500 microseconds for a new file and under 5000
  // when replacing, so signals land before, during and after writes.
  std::srand(static_cast<unsigned>(::getpid()));
  for (const Case& c : cases) {
    for (int run = 0; run < 200; ++run) {
      // Without this, every run after the first would replace a file instead of making a new one.
      if (!c.replacing) std::filesystem::remove(path);
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        // Handlers are set up in the child, so the test process keeps its own, and before the
        // first write, so that there is no temporary file they do not cover. _exit below skips the
        // exit handlers and buffered output inherited from the parent.
        on_fatal_signal(remove_snapshot_temporary);
        install_fatal_signal_handlers();
        std::string error;
        if (!write_snapshot(path.string(), &error)) ::_exit(1);
        // The write is the loop's condition, so the body is empty. A child that is not replacing
        // goes straight to the pause and waits there for its signal.
        while (c.replacing && write_snapshot(path.string(), &error)) {
        }
        ::pause();
        ::_exit(1);
      }
      // A write takes about a millisecond.
      ::usleep(static_cast<useconds_t>(std::rand() % (c.replacing ? 5000 : 1500)));
      ::kill(child, c.signal_number);
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      // The child must die of the signal itself: a handler that cleaned up and then called exit
      // would fail here.
      ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself: " << status;
      EXPECT_EQ(WTERMSIG(status), c.signal_number);
      const std::string names = names_in(folder_);
      // An empty folder is right when the signal came before the new file got its name.
      ASSERT_TRUE(names.empty() || names == "shot.raw ")
          << strsignal(c.signal_number) << (c.replacing ? ", replacing" : "") << ", run " << run
          << ": " << names;
      if (!names.empty()) {
        ASSERT_EQ(std::filesystem::file_size(path), 65536u) << run;
      }
    }
  }
}

// Named pipes, sockets and devices are never turned into regular files, nor opened (a pipe
// would block the open); a link to one is refused as well, and a link to a descriptor.
TEST_F(Snapshot, WhatIsNoRegularFileIsRefusedAndLeftAsItWas) {
  ASSERT_EQ(::mkfifo((folder_ / "pipe.raw").c_str(), 0644), 0);
  const int socket_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = (folder_ / "socket.raw").string();
  // sun_path is a fixed array, and the strict comparison leaves room for the terminating null that
  // strcpy writes.
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socket_path.c_str());
  // Binding is what creates the socket's entry in the folder.
  ASSERT_EQ(::bind(socket_fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // The null device's numbers: only a user who may make devices has one of its own here.
  const bool device_made =
      ::mknod((folder_ / "null.png").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  std::filesystem::create_symlink("pipe.raw", folder_ / "to-pipe.png");
  // As /dev/stdout is: a regular file behind it, but the link belongs to every program.
  const int output = ::open((folder_ / "output.txt").c_str(), O_WRONLY | O_CREAT, 0644);
  std::filesystem::create_symlink("/proc/self/fd/" + std::to_string(output), folder_ / "stdout");
  std::filesystem::create_symlink("/proc/self/fd/999", folder_ / "closed");
  std::filesystem::create_directory(folder_ / "folder.raw");
  struct Case {
    const char* name;
    const char* reason;
  };
  // "Is a directory" is the system's own error text; the other reasons are worded by the program.
  std::vector<Case> cases{{"pipe.raw", "it is a named pipe, not a regular file"},
                          {"socket.raw", "it is a socket, not a regular file"},
                          {"to-pipe.png", "it is a named pipe, not a regular file"},
                          {"folder.raw", "Is a directory"},
                          {"stdout", "it is a link to a descriptor, not a regular file"},
                          {"closed", "it is a link to a descriptor, not a regular file"}};
  if (device_made) cases.push_back({"null.png", "it is a device, not a regular file"});
  const std::size_t files = files_in(folder_);
  for (const Case& c : cases) {
    struct stat before {
    }, after{};
    // lstat looks at the link itself, so a link that was replaced would show as a changed inode or
    // mode.
    ASSERT_EQ(::lstat((folder_ / c.name).c_str(), &before), 0) << c.name;
    std::string error;
    EXPECT_FALSE(write_snapshot((folder_ / c.name).string(), &error)) << c.name;
    EXPECT_EQ(error, c.reason) << c.name;
    ASSERT_EQ(::lstat((folder_ / c.name).c_str(), &after), 0) << c.name;
    EXPECT_EQ(after.st_ino, before.st_ino) << c.name;
    EXPECT_EQ(after.st_mode, before.st_mode) << c.name;
  }
  EXPECT_EQ(files_in(folder_), files) << "a temporary file was left";
  ::close(socket_fd);
  ::close(output);
  // Placed last, so the other cases have already been checked when the test is marked as skipped.
  if (!device_made) GTEST_SKIP() << "no device could be made here: the device case was left out";
}

// Known by device and inode, whatever the name: the picture itself, a link to it, another
// hard link of it.
TEST_F(Snapshot, ThePictureBeingViewedIsNeverOverwritten) {
  const auto picture = folder_ / "picture.gif";
  std::ofstream(picture) << "GIF87a";
  std::filesystem::create_symlink("picture.gif", folder_ / "same.gif");
  std::filesystem::create_hard_link(picture, folder_ / "other-name.raw");
  struct stat status {};
  ASSERT_EQ(::stat(picture.c_str(), &status), 0);
  // An inode number is unique only within its file system, so the device is needed with it.
  protect_from_snapshot(status.st_dev, status.st_ino);
  // A link is normally replaced without harm to its target, but one that leads to the picture is
  // refused all the same.
  for (const char* name : {"picture.gif", "same.gif", "other-name.raw"}) {
    std::string error;
    EXPECT_FALSE(write_snapshot((folder_ / name).string(), &error)) << name;
    EXPECT_EQ(error, "it is the picture being viewed") << name;
  }
  EXPECT_EQ(contents_of(picture), "GIF87a");
  // The picture, the link and the hard link, with no temporary file beside them.
  EXPECT_EQ(files_in(folder_), 3u);
}

}  // namespace
