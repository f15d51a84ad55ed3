// The run path against the per-pixel path: under every switch set, with a read failing at the
// start of each read in turn, both show the same video memory at every moment it can be seen
// and leave the byte reader, the geometry and the code reader in the same state.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>

#include "gif/viewing.h"
#include "host/vectorlevel.h"
#include "lzw/pathchoice.h"
#include "raster/geometry.h"
#include "support/gifencoder.h"
#include "support/hostilefiles.h"
#include "support/pathcompare.h"
#include "support/program.h"
#include "viewer/walker.h"

namespace {

// A GIF89a file is compared as it is refused and again as it is shown, animation and all.
// Returns the animation pauses that the shown walks went through.
int expect_same_on_both_paths(const std::vector<uint8_t>& bytes, const std::string& name,
                              std::size_t most_failures,
                              std::size_t injected = static_cast<std::size_t>(-1)) {
  std::vector<std::size_t> failures = read_failure_points(bytes.size(), most_failures);
  failures.push_back(injected);
  const bool gif89a = bytes.size() >= 6 && std::equal(bytes.begin(), bytes.begin() + 6, "GIF89a");
  int pauses = 0;
  for (const bool shown : {false, true}) {
    if (shown && !gif89a) break;
    for (uint8_t vmode = 0; vmode < 8; ++vmode) {
      for (const std::size_t fail_at : failures) {
        const WalkTrace reference = trace_walk(bytes, vmode, false, fail_at, shown);
        const WalkTrace runs = trace_walk(bytes, vmode, true, fail_at, shown);
        pauses += static_cast<int>(
            std::count_if(reference.moments.begin(), reference.moments.end(),
                          [](const std::string& moment) { return moment.starts_with("pause"); }));
        EXPECT_EQ(first_difference(reference, runs), "")
            << name << ", switches " << int{vmode} << ", read failing at byte "
            << static_cast<long long>(fail_at) << (shown ? ", GIF89a shown" : "");
      }
    }
  }
  return pauses;
}

std::vector<uint8_t> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

int expect_folder_same_on_both_paths(const std::filesystem::path& folder, int at_least) {
  EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
  int files = 0, pauses = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".gif") continue;
    pauses +=
        expect_same_on_both_paths(read_file(entry.path()), entry.path().filename().string(), 3);
    ++files;
  }
  EXPECT_GE(files, at_least);
  return pauses;
}

TEST(DrawingPaths, AgreeOnTheBenchmarkCorpus) {
  expect_folder_same_on_both_paths(TAVIK_BENCH_CORPUS_DIR, 9);
}

TEST(DrawingPaths, AgreeOnFilesFromOtherEncoders) {
  expect_folder_same_on_both_paths(TAVIK_OTHER_ENCODERS_DIR, 20);
}

TEST(DrawingPaths, AgreeOnGif89aAnimations) {
  // Shown, the animations pause between their images, and video memory is compared there too.
  EXPECT_GT(expect_folder_same_on_both_paths(TAVIK_GIF89A_CORPUS_DIR, 16), 0);
}

TEST(DrawingPaths, AgreeOnTheSamples) {
  expect_folder_same_on_both_paths(TAVIK_SAMPLES_DIR, 4);
}

// The run path's narrower vector instructions, which the machine does not choose when it has
// wider ones, place and pack as the per-pixel path does too: on the samples, the files of
// other encoders and the screen-sized files of the benchmark.
TEST(DrawingPaths, AgreeAtEveryVectorLevel) {
  const VectorLevel chosen = vector_level;
  for (const VectorLevel level : kVectorLevels) {
    if (level == chosen || !vector_level_available(level)) continue;
    vector_level = level;
    SCOPED_TRACE("vector level " + std::to_string(static_cast<int>(level)));
    expect_folder_same_on_both_paths(TAVIK_SAMPLES_DIR, 4);
    expect_folder_same_on_both_paths(TAVIK_OTHER_ENCODERS_DIR, 20);
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TAVIK_BENCH_CORPUS_DIR)) {
      const std::string name = entry.path().filename().string();
      if (name.find("-640x") == std::string::npos && name.find("-800x") == std::string::npos) {
        continue;
      }
      expect_same_on_both_paths(read_file(entry.path()), name, 3);
      ++files;
    }
    EXPECT_GE(files, 8);
  }
  vector_level = chosen;
}

std::string test_name(const ::testing::TestParamInfo<HostileFile>& info) {
  std::string name = info.param.name;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

class DrawingPathsOnFile : public ::testing::TestWithParam<HostileFile> {};

TEST_P(DrawingPathsOnFile, Agree) {
  expect_same_on_both_paths(GetParam().bytes, GetParam().name, 4, GetParam().fail_at_byte);
}

INSTANTIATE_TEST_SUITE_P(Hostile, DrawingPathsOnFile, ::testing::ValuesIn(hostile_files()),
                         test_name);
INSTANTIATE_TEST_SUITE_P(WellFormed, DrawingPathsOnFile, ::testing::ValuesIn(valid_files()),
                         test_name);

// Runs of one colour, as in drawn pictures, so that strings of many lengths occur.
std::vector<uint8_t> noise(std::size_t count, int colors, std::mt19937& random) {
  std::vector<uint8_t> pixels(count);
  uint8_t value = 0;
  for (uint8_t& p : pixels) {
    if (random() % 3 == 0) value = static_cast<uint8_t>(random() % colors);
    p = value;
  }
  return pixels;
}

struct Geometry {
  uint16_t left, top, width, height;
  bool interlaced;
};

// Noise in sub-blocks of one or two bytes: the window's refill takes a count byte before
// almost every data byte, so the reads of the file fall inside refills, and video memory must
// be complete there all the same.
TEST(DrawingPaths, AgreeAtEveryReadOfTinySubBlocks) {
  std::mt19937 random(4096);
  for (const int block : {1, 2}) {
    for (const bool interlaced : {false, true}) {
      GifFile file;
      file.global_map = ramp_map(4);
      GifImage image;
      image.left = static_cast<uint16_t>(random() % 50);
      image.width = static_cast<uint16_t>(300 + random() % 300);
      image.height = 120;
      image.interlaced = interlaced;
      LzwOptions lzw;
      lzw.root_size = 4;
      lzw.sub_block_sizes = {block};
      image.raw_data =
          lzw_image_data(noise(std::size_t{image.width} * image.height, 16, random), lzw);
      file.images.push_back(image);
      expect_same_on_both_paths(
          encode_gif(file),
          "blocks of " + std::to_string(block) + (interlaced ? ", interlaced" : ""), 2);
    }
  }
}

TEST(DrawingPaths, AgreeOnEdgeGeometry) {
  std::vector<Geometry> cases;
  for (const uint16_t left : std::initializer_list<uint16_t>{
           0,   1,   7,   8,    300,   319,   320,   630,   633,   636,  639,
           640, 641, 644, 1000, 32767, 65520, 65528, 65531, 65534, 65535}) {
    for (const uint16_t width : std::initializer_list<uint16_t>{1, 2, 3, 7, 9, 17, 200}) {
      cases.push_back({left, 3, width, 5, false});
    }
  }
  for (const uint16_t width : std::initializer_list<uint16_t>{1, 640, 641, 32768, 65534, 65535}) {
    cases.push_back({0, 0, width, 4, false});
    cases.push_back({5, 190, width, 3, true});
  }
  for (uint16_t height = 1; height <= 9; ++height) {
    for (const uint16_t top : std::initializer_list<uint16_t>{0, 1, 195, 199, 65533})
      cases.push_back({2, top, 11, height, true});
  }
  for (const uint16_t height : std::initializer_list<uint16_t>{199, 200, 201, 250, 401}) {
    cases.push_back({0, 1, 3, height, false});
    cases.push_back({630, 7, 5, height, true});
  }
  cases.push_back({65530, 65530, 20, 20, false});
  cases.push_back({0, 0, 0, 5, false});
  cases.push_back({10, 10, 5, 0, true});
  std::mt19937 random(20261222);
  for (const Geometry& g : cases) {
    GifFile file;
    file.global_map = ramp_map(3);
    GifImage image;
    image.left = g.left;
    image.top = g.top;
    image.width = g.width;
    image.height = g.height;
    image.interlaced = g.interlaced;
    // Two rows more than the image holds, capped, in the order of the stream: surplus rows
    // follow rules of their own.
    const std::size_t pixels = std::min<std::size_t>(std::size_t{g.width} * (g.height + 2), 3000);
    LzwOptions lzw;
    lzw.root_size = 3;
    lzw.sub_block_sizes = {1 + static_cast<int>(random() % 255)};
    image.raw_data = lzw_image_data(noise(pixels, 8, random), lzw);
    file.images.push_back(image);
    file.images.push_back(image);
    file.images.back().left = static_cast<uint16_t>(g.left + 1);
    file.images.back().interlaced = !g.interlaced;
    const std::string name = "left " + std::to_string(g.left) + " top " + std::to_string(g.top) +
                             " width " + std::to_string(g.width) + " height " +
                             std::to_string(g.height) + (g.interlaced ? " interlaced" : "");
    expect_same_on_both_paths(encode_gif(file), name, 1);
  }
}

// A picture of nearly a million pixels whose data run on for a hundred rows more: the run path
// keeps the decoded output of a picture that size to copy long strings from, and the surplus
// rows outgrow that store mid-image, in the middle of long strings.
TEST(DrawingPaths, AgreeWhenTheDataRunOnPastALargePicture) {
  std::mt19937 random(1024);
  GifFile file;
  file.global_map = ramp_map(2);
  GifImage image;
  image.width = 1024;
  image.height = 1000;
  // Runs of up to 40 pixels in four colours: many different long strings.
  std::vector<uint8_t> pixels;
  while (pixels.size() < std::size_t{image.width} * 1100) {
    pixels.insert(pixels.end(), 1 + random() % 40, static_cast<uint8_t>(random() % 4));
  }
  LzwOptions lzw;
  lzw.root_size = 2;
  image.raw_data = lzw_image_data(pixels, lzw);
  file.images.push_back(image);
  expect_same_on_both_paths(encode_gif(file), "1024 by 1000 with 100 rows more", 1);
}

TEST(DrawingPaths, AgreeOnRandomAndDamagedCodeStreams) {
  std::mt19937 random(4091);
  for (int round = 0; round < 120; ++round) {
    const int root_size = 2 + round % 8;
    GifFile file;
    file.global_map = ramp_map(std::min(root_size, 8));
    GifImage image;
    image.left = static_cast<uint16_t>(random() % 700);
    image.top = static_cast<uint16_t>(random() % 250);
    image.width = static_cast<uint16_t>(1 + random() % 700);
    image.height = static_cast<uint16_t>(1 + random() % 60);
    image.interlaced = random() % 2 == 0;
    image.pixels =
        noise(std::size_t{image.width} * image.height, 1 << std::min(root_size, 8), random);
    image.lzw.root_size = root_size;
    image.lzw.clear_every_codes = random() % 3 == 0 ? static_cast<int>(50 + random() % 3000) : 0;
    file.images.push_back(image);
    std::vector<uint8_t> bytes = encode_gif(file);
    // Damage: bytes of the image data replaced at random, so that codes name entries not yet
    // made, strings run past the rows and the data end early.
    const std::size_t data_start = 13 + 3 * file.global_map.size() + 10;
    if (round % 2 == 1 && bytes.size() > data_start + 2) {
      for (int hit = 0; hit < 1 + round % 5; ++hit) {
        bytes[data_start + 1 + random() % (bytes.size() - data_start - 2)] =
            static_cast<uint8_t>(random());
      }
    }
    expect_same_on_both_paths(bytes, "round " + std::to_string(round), 2);
  }
}

// Shown GIF89a animations whose first two images have no end code, with fewer or more pixels
// than their boxes hold: each image ends where its codes run out at its terminator, and the
// walk goes on from the byte after it, alike on both paths. Every image pauses, so a walk that
// ended at the first terminator would show one pause instead of three.
TEST(DrawingPaths, AgreeOnImagesEndingAtTheirTerminators) {
  std::mt19937 random(6161);
  constexpr int kRounds = 24;
  int pauses = 0;
  for (int round = 0; round < kRounds; ++round) {
    const int root_size = 2 + round % 8;
    GifFile file;
    file.gif89a = true;
    file.global_map = ramp_map(std::min(root_size, 8));
    for (int i = 0; i < 3; ++i) {
      GifImage image;
      image.left = static_cast<uint16_t>(random() % 400);
      image.top = static_cast<uint16_t>(random() % 150);
      image.width = static_cast<uint16_t>(1 + random() % 300);
      image.height = static_cast<uint16_t>(1 + random() % 40);
      image.interlaced = random() % 2 == 0;
      image.control = GifControl{
          .disposal = static_cast<uint8_t>(random() % 4), .delay_cs = 2, .transparent = {}};
      LzwOptions lzw;
      lzw.root_size = root_size;
      lzw.sub_block_sizes = {1 + static_cast<int>(random() % 255)};
      lzw.end_code = i == 2;
      const std::size_t pixels =
          std::size_t{image.width} * image.height * (50 + random() % 100) / 100 + 1;
      image.raw_data = lzw_image_data(noise(pixels, 1 << std::min(root_size, 8), random), lzw);
      file.images.push_back(image);
    }
    pauses += expect_same_on_both_paths(encode_gif(file), "round " + std::to_string(round), 2);
  }
  EXPECT_GE(pauses, kRounds * 8 * 3) << "the walks go on after the images without end codes";
}

TEST(DrawingPaths, RareGeometryTakesThePerPixelPath) {
  struct Case {
    uint16_t left, width;
    uint8_t vmode;
    bool per_pixel;
  };
  for (const Case& c :
       {Case{0, 640, 0, false}, Case{0, 0, 0, true}, Case{1, 65535, 0, true},
        Case{0, 65535, 0, false}, Case{0, 65534, 0, false}, Case{0, 32768, kColorsOption, false},
        Case{1, 32768, kColorsOption, true}, Case{65527, 8, 0, false}, Case{65528, 8, 0, true},
        Case{0, 7, 0, true}, Case{65535, 1, 0, true}}) {
    reset_program();
    VMode = c.vmode;
    LeftEdge = c.left;
    TopEdge = 0;
    Set_Image_Geometry(c.width, 10);
    EXPECT_EQ(Image_Needs_Per_Pixel_Path(), c.per_pixel)
        << "left " << c.left << " width " << c.width << " switches " << int{c.vmode};
  }
  run_path_enabled = false;
  EXPECT_TRUE(Image_Needs_Per_Pixel_Path());
  run_path_enabled = true;
}

}  // namespace
