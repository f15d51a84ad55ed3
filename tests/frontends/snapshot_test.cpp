/*
 * Draws a few pixels, writes snapshots and reads the files back, with libpng for the PNG ones and
 * byte by byte for the raw ones. Some tests call write_snapshot directly and get its error text;
 * others set settings.snapshot_path and let the switch from graphics to text mode write the file,
 * so that a failure shows up among the reported problems. Each test works in a folder of its own,
 * which also lets it count the files left behind.
 */
#include "frontends/snapshot.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>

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

// Counts links and leftover temporary files too, since it takes every entry of the folder.
std::size_t files_in(const std::filesystem::path& folder) {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

class Snapshot : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clears what an earlier test left in the program's global state.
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
  putpixel(12, 5, 7);
  // The last pixel of the last row, which a wrong width or row order would move or lose.
  putpixel(6, 639, 199);
  const std::string path = (folder_ / "screen.png").string();
  std::string error;
  ASSERT_TRUE(write_snapshot(path, &error)) << error;

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
  EXPECT_EQ(image.width, 640u);
  EXPECT_EQ(image.height, 200u);
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  // Three bytes a pixel, row after row: (5, 7) starts at (7 * 640 + 5) * 3 = 13455.
  auto at = [&](int x, int y) {
    const uint8_t* p = &rgb[(static_cast<std::size_t>(y) * 640 + x) * 3];
    return std::vector<int>{p[0], p[1], p[2]};
  };
  EXPECT_EQ(at(5, 7), (std::vector<int>{255, 85, 85}));
  EXPECT_EQ(at(639, 199), (std::vector<int>{170, 85, 0}));
  // The right neighbour of the first pixel stays black, so one pixel colours one pixel only.
  EXPECT_EQ(at(6, 7), (std::vector<int>{0, 0, 0}));
}

TEST_F(Snapshot, PngHoldsTheDisplaysPixelShape) {
  const std::string path = (folder_ / "screen.png").string();
  std::string error;
  ASSERT_TRUE(write_snapshot(path, &error)) << error;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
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
  // Put back before the assertion, which leaves the test at once when it fails and would skip this
  // line.
  settings.snapshot_shape = SnapshotShape::kScreen;
  ASSERT_TRUE(written) << error;

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
  // 640 * 5 by 200 * 12, which is four to three.
  EXPECT_EQ(image.width, 3200u);
  EXPECT_EQ(image.height, 2400u);
  // The file itself keeps a palette of 16 colours; the RGB format asked for below makes libpng
  // expand it to three bytes a pixel.
  EXPECT_EQ(image.colormap_entries, 16u);
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  // Each colour must fill its pixel's block and nothing else; the rest is black.
  std::size_t light_red = 0, brown = 0, not_black = 0;
  for (uint32_t y = 0; y < 2400; ++y) {
    for (uint32_t x = 0; x < 3200; ++x) {
      const uint8_t* p = &rgb[(static_cast<std::size_t>(y) * 3200 + x) * 3];
      // Integer division finds the screen pixel that a picture pixel belongs to: x from 25 to 29
      // and y from 84 to 95 belong to (5, 7).
      const bool in_first = x / 5 == 5 && y / 12 == 7, in_second = x / 5 == 639 && y / 12 == 199;
      // A pixel of this colour outside its block adds a million, so the count cannot come to 60 by
      // chance.
      if (p[0] == 255 && p[1] == 85 && p[2] == 85) light_red += in_first ? 1 : 1000000;
      if (p[0] == 170 && p[1] == 85 && p[2] == 0) brown += in_second ? 1 : 1000000;
      if (!in_first && !in_second && p[0] + p[1] + p[2] != 0) ++not_black;
    }
  }
  // One block has 5 * 12 = 60 pixels.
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
  // The names were refused before anything was created.
  EXPECT_EQ(files_in(folder_), 0u);
  std::string error;
  // Only a whole ending after the last dot counts: here the type is followed by another ending,
  // has no dot before it, or is part of a longer one.
  for (const char* name : {"out.jpg.raw", "jpg", "out.jpg2"}) {
    ASSERT_TRUE(write_snapshot((folder_ / name).string(), &error)) << name << ": " << error;
    EXPECT_EQ(std::filesystem::file_size(folder_ / name), 65536u) << name;
  }
}

TEST_F(Snapshot, OtherPathsGetTheRawVideoMemoryAtTheSwitchToText) {
  settings.snapshot_path = (folder_ / "screen.raw").string();
  set_video_mode(kGraphicsMode);
  putpixel(15, 0, 1);
  // Taken before the switch, because the file must hold the memory as it was in graphics mode.
  const auto memory_before_switch = video_memory;
  set_video_mode(kTextMode);
  std::ifstream in(settings.snapshot_path, std::ios::binary);
  const std::vector<uint8_t> raw((std::istreambuf_iterator<char>(in)), {});
  ASSERT_EQ(raw.size(), 65536u);
  EXPECT_TRUE(std::equal(raw.begin(), raw.end(), memory_before_switch.begin()));
  // The pixel at column 0 of row 1 is the top bit of byte 0x2000, with the other seven pixels of
  // that byte still clear.
  EXPECT_EQ(raw[0x2000], 0x80);
}

TEST_F(Snapshot, FailedWriteIsKeptForTheEndWithThePathAndReason) {
  settings.snapshot_path = (folder_ / "no-such-folder" / "screen.png").string();
  // Nothing is drawn: the pair of mode switches alone sets off the write, which has no caller to
  // return its error to.
  set_video_mode(kGraphicsMode);
  set_video_mode(kTextMode);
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
  // A PNG file starts with a byte that is not a letter, then the three letters.
  EXPECT_EQ(std::string(signature + 1, 3), "PNG");
}

TEST_F(Snapshot, LinkAtThePathIsReplacedNeverFollowed) {
  std::ofstream(folder_ / "victim.txt") << "keep me";
  std::filesystem::create_symlink("victim.txt", folder_ / "link.raw");
  // This link's target does not exist, so a write that followed the link would create it.
  std::filesystem::create_symlink("created-by-link.txt", folder_ / "dangling.raw");
  std::string error;
  ASSERT_TRUE(write_snapshot((folder_ / "link.raw").string(), &error)) << error;
  ASSERT_TRUE(write_snapshot((folder_ / "dangling.raw").string(), &error)) << error;
  EXPECT_EQ(contents_of(folder_ / "victim.txt"), "keep me");
  EXPECT_FALSE(std::filesystem::exists(folder_ / "created-by-link.txt"));
  // is_symlink looks at the entry itself, so this fails if the link is still there.
  EXPECT_FALSE(std::filesystem::is_symlink(folder_ / "link.raw"));
  EXPECT_EQ(std::filesystem::file_size(folder_ / "link.raw"), 65536u);
}

// A full disc, as the file size limit gives it: the old snapshot stays whole and no temporary
// file is left behind.
TEST_F(Snapshot, FailedWriteLeavesTheOldFileAndNoTemporaryOne) {
  for (const char* name : {"old.raw", "old.png"}) {
    const auto path = folder_ / name;
    // The temporary stream closes at the end of the statement, so the old text is on disk before
    // the limit applies.
    std::ofstream(path) << "the old snapshot";
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // By default this signal ends the process; ignored, it lets the write fail with an error that
    // can be checked.
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, so the process may raise it again afterwards.
    small.rlim_cur = 200;  // below even a black screen's PNG
    ::setrlimit(RLIMIT_FSIZE, &small);
    std::string error;
    const bool written = write_snapshot(path.string(), &error);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // Limit and handler are both back before the checks, so that a failure message can be written
    // in full.
    std::signal(SIGXFSZ, old_handler);
    EXPECT_FALSE(written) << name;
    EXPECT_EQ(error, "File too large") << name;
    EXPECT_EQ(contents_of(path), "the old snapshot") << name;
    EXPECT_EQ(files_in(folder_), 1u) << name;
    std::filesystem::remove(path);
  }
}

TEST_F(Snapshot, ThePictureBeingViewedIsNeverOverwritten) {
  const auto picture = folder_ / "picture.gif";
  std::ofstream(picture) << "GIF87a";
  // A second name for the same file, so comparing the path texts would not notice it.
  std::filesystem::create_symlink("picture.gif", folder_ / "same.gif");
  protect_from_snapshot(picture.string());
  std::string error;
  EXPECT_FALSE(write_snapshot((folder_ / "same.gif").string(), &error));
  // The .gif ending would be refused as well, but with a text that names PNG; this one shows that
  // the picture check came first.
  EXPECT_EQ(error, "it is the picture being viewed");
  EXPECT_EQ(contents_of(picture), "GIF87a");
  protect_from_snapshot("");
}

}  // namespace
