/*
 * Draws single pixels, has the screen saved and checks the file on disk or the message on standard
 * error. The PNG test calls write_snapshot directly; the other two set settings.snapshot_path and
 * rely on the switch from graphics to text mode to write. Video state and settings are globals, so
 * the fixture calls reset_program before each test.
 */
#include "platform/snapshot.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/settings.h"
#include "platform/video.h"
#include "raster/putpixel.h"
#include "support/program.h"

namespace {

class Snapshot : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_program();
    // The process id keeps test processes that run at the same time out of each other's folders.
    folder_ = std::filesystem::temp_directory_path() /
              ("tavik-snapshot-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::filesystem::path folder_;
};

TEST_F(Snapshot, PngHoldsTheDisplayColoursOfTheScreen) {
  set_video_mode(kGraphicsMode);
  putpixel(12, 5, 7);
  putpixel(6, 639, 199);
  const std::string path = (folder_ / "screen.png").string();
  std::string error;
  ASSERT_TRUE(write_snapshot(path, &error)) << error;

  png_image image{};
  // libpng refuses the image unless the version is set before reading begins.
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
  EXPECT_EQ(image.width, 640u);
  EXPECT_EQ(image.height, 200u);
  // The format must be chosen before PNG_IMAGE_SIZE, which depends on it: 640 * 200 * 3 = 384000
  // bytes here.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  auto at = [&](int x, int y) {
    const uint8_t* p = &rgb[(static_cast<std::size_t>(y) * 640 + x) * 3];
    return std::vector<int>{p[0], p[1], p[2]};
  };
  // Colour 12 is light red. Pixel (5, 7) starts at byte (7 * 640 + 5) * 3 = 13455.
  EXPECT_EQ(at(5, 7), (std::vector<int>{255, 85, 85}));
  // Colour 6 is brown, with its green at half strength: 85, not 170.
  EXPECT_EQ(at(639, 199), (std::vector<int>{170, 85, 0}));
  EXPECT_EQ(at(6, 7), (std::vector<int>{0, 0, 0}));
}

TEST_F(Snapshot, OtherPathsGetTheRawVideoMemoryAtTheSwitchToText) {
  settings.snapshot_path = (folder_ / "screen.raw").string();
  set_video_mode(kGraphicsMode);
  putpixel(15, 0, 1);
  // Copied before the switch, so that the comparison does not depend on what the switch leaves in
  // video memory.
  const auto memory_before_switch = video_memory;
  set_video_mode(kTextMode);
  std::ifstream in(settings.snapshot_path, std::ios::binary);
  const std::vector<uint8_t> raw((std::istreambuf_iterator<char>(in)), {});
  // The size must hold before the reads below, which would otherwise run past the end of a short
  // file.
  ASSERT_EQ(raw.size(), 65536u);
  EXPECT_TRUE(std::equal(raw.begin(), raw.end(), memory_before_switch.begin()));
  // Column 0 is the top bit of its byte, and row 1 starts 0x2000 bytes in.
  EXPECT_EQ(raw[0x2000], 0x80);
}

TEST_F(Snapshot, FailedWriteNamesThePathOnStandardError) {
  // The folder between is never created, so opening the file fails.
  settings.snapshot_path = (folder_ / "no-such-folder" / "screen.png").string();
  set_video_mode(kGraphicsMode);
  ::testing::internal::CaptureStderr();
  set_video_mode(kTextMode);
  const std::string message = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(message.find(settings.snapshot_path), std::string::npos) << message;
  EXPECT_NE(message.find("No such file or directory"), std::string::npos) << message;
}

}  // namespace
