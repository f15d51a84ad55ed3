// The indexes that reach the pixel placement, checked against giflib on files from other
// encoders and from the test encoder.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "color/colormap.h"
#include "gif/viewing.h"
#include "platform/files.h"
#include "support/capture.h"
#include "support/gifencoder.h"
#include "support/program.h"
#include "viewer/walker.h"

namespace {

// Does not own the bytes: the vector must outlive the giflib handle that reads through it.
// position is the next byte to hand out.
struct MemoryReader {
  const std::vector<uint8_t>* bytes;
  std::size_t position;
};

int read_memory(GifFileType* gif, GifByteType* into, int wanted) {
  auto* reader = static_cast<MemoryReader*>(gif->UserData);
  const std::size_t left = reader->bytes->size() - reader->position;
  // With 10 bytes left and 256 wanted, 10 are copied and returned, and the next call returns 0.
  // giflib takes a short count as the end of its data.
  const std::size_t taken = std::min<std::size_t>(left, static_cast<std::size_t>(wanted));
  std::copy_n(reader->bytes->data() + reader->position, taken, into);
  reader->position += taken;
  return static_cast<int>(taken);
}

// Every image's pixels in the order the file stores them, as giflib decodes them.
std::vector<uint16_t> giflib_indexes(const std::vector<uint8_t>& bytes) {
  MemoryReader reader{&bytes, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&reader, read_memory, &error);
  // EXPECT, since an ASSERT cannot be used in a function that returns a value; the null handle is
  // therefore dealt with by hand below.
  EXPECT_NE(gif, nullptr) << GifErrorString(error);
  std::vector<uint16_t> indexes;
  if (gif == nullptr) return indexes;
  GifRecordType type;
  do {
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) {
      ADD_FAILURE() << "giflib: " << GifErrorString(gif->Error);
      break;
    }
    if (type == IMAGE_DESC_RECORD_TYPE) {
      EXPECT_NE(DGifGetImageDesc(gif), GIF_ERROR);
      const int width = gif->Image.Width;
      std::vector<GifPixelType> line(static_cast<std::size_t>(width));
      for (int row = 0; row < gif->Image.Height; ++row) {
        if (DGifGetLine(gif, line.data(), width) == GIF_ERROR) {
          ADD_FAILURE() << "giflib: " << GifErrorString(gif->Error);
          // The break leaves only the loop over the rows; this value of type makes the outer loop
          // end as well.
          type = TERMINATE_RECORD_TYPE;
          break;
        }
        // The bytes are widened to 16 bits here, so that the result can be compared with put_codes
        // directly.
        indexes.insert(indexes.end(), line.begin(), line.end());
      }
    } else if (type == EXTENSION_RECORD_TYPE) {
      int code;
      GifByteType* extension;
      // An extension must be read through to its null pointer, even though its content is not
      // used, before the next record can be asked for.
      DGifGetExtension(gif, &code, &extension);
      while (extension != nullptr) DGifGetExtensionNext(gif, &extension);
    }
  } while (type != TERMINATE_RECORD_TYPE);
  DGifCloseFile(gif, &error);
  return indexes;
}

std::vector<uint16_t> tavik_indexes(const std::vector<uint8_t>& bytes) {
  // Both resets come first, so that put_codes holds this picture's indexes alone. DisplayPictures
  // takes its input from the global gif_file, which must be open before the call.
  reset_program();
  reset_capture();
  add_file("picture.gif", bytes);
  gif_file = file_open("picture.gif", 0);
  DisplayPictures(RGBColor);
  return put_codes;
}

void expect_same_indexes(const std::vector<uint8_t>& bytes, const std::string& name) {
  const std::vector<uint16_t> expected = giflib_indexes(bytes);
  const std::vector<uint16_t> got = tavik_indexes(bytes);
  // Without this, two decoders that both produced nothing would agree.
  ASSERT_FALSE(expected.empty()) << name;
  // The sizes must be equal before std::mismatch, which reads expected for as long as got lasts.
  ASSERT_EQ(got.size(), expected.size()) << name;
  const auto mismatch = std::mismatch(got.begin(), got.end(), expected.begin());
  EXPECT_TRUE(mismatch.first == got.end())
      << name << ": first difference at index " << (mismatch.first - got.begin());
}

std::vector<uint8_t> read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(CrossCheck, FilesFromOtherEncoders) {
  const std::filesystem::path folder(TAVIK_OTHER_ENCODERS_DIR);
  ASSERT_TRUE(std::filesystem::is_directory(folder)) << "run MakeOtherEncodersCorpus first";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".gif") continue;
    const std::vector<uint8_t> bytes = read_file(entry.path());
    ASSERT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF87a") << entry.path();
    expect_same_indexes(bytes, entry.path().filename().string());
    ++files;
  }
  // Without a count, a folder with no GIF files would pass with nothing compared.
  EXPECT_GE(files, 20) << "the corpus script makes at least 20 files";
}

std::vector<uint8_t> noise(int width, int height, int colors, unsigned seed) {
  // The standard fixes this generator's numbers, so a seed gives the same picture in every run.
  std::mt19937 random(seed);
  std::vector<uint8_t> pixels(static_cast<std::size_t>(width) * height);
  // Runs of one colour, as in drawn pictures, so that the table holds long strings too.
  uint8_t value = 0;
  for (uint8_t& p : pixels) {
    // A new colour is drawn at about every fourth pixel and may be the same again, so with 2
    // colours a run is about 8 pixels long.
    if (random() % 4 == 0) value = static_cast<uint8_t>(random() % colors);
    p = value;
  }
  return pixels;
}

GifImage image(uint16_t left, uint16_t top, uint16_t width, uint16_t height, int bits,
               unsigned seed) {
  GifImage i;
  i.left = left;
  i.top = top;
  i.width = width;
  i.height = height;
  i.pixels = noise(width, height, 1 << bits, seed);
  // GIF allows no root size below 2, so a picture of 1 bit is stored with 2.
  i.lzw.root_size = std::max(bits, 2);
  return i;
}

TEST(CrossCheck, FilesFromTheTestEncoder) {
  for (int bits = 1; bits <= 8; ++bits) {
    GifFile file;
    file.global_map = ramp_map(bits);
    file.images.push_back(image(3, 5, 97, 61, bits, static_cast<unsigned>(bits)));
    expect_same_indexes(encode_gif(file), "code size for " + std::to_string(bits) + " bits");
  }

  GifFile several;
  several.global_map = ramp_map(8);
  several.images.push_back(image(0, 0, 640, 200, 8, 1));
  several.images.push_back(image(100, 50, 33, 17, 4, 2));
  several.images.back().local_map = ramp_map(4);
  // Interlacing changes nothing in the comparison, since both sides give the rows in stored order.
  several.images.back().interlaced = true;
  // It covers columns 600 to 799 and rows 190 to 289. giflib returns all 20,000 indexes, so those
  // past the edges must reach put_codes too.
  several.images.push_back(image(600, 190, 200, 100, 3, 3));  // past the screen's edges
  // Such short sub-blocks make codes lie across the boundary between two of them.
  several.images.back().lzw.sub_block_sizes = {1, 2, 3};
  // At root size 3 the codes start 4 bits wide and have grown to about 7 after 100 codes; each
  // clear brings them back to 4 in mid-picture.
  several.images.back().lzw.clear_every_codes = 100;
  several.images.push_back(image(0, 0, 1, 1, 1, 4));
  // '!' 0xF9 4: a graphics control's sub-block of 4 bytes, flags 0x01 (transparent), delay
  // 0x0302 and transparent index 4; then 0, the block terminator. Both readers step over it.
  several.extensions_before_images.push_back({'!', 0xF9, 4, 1, 2, 3, 4, 0});
  expect_same_indexes(encode_gif(several), "several images");

  GifFile tall;
  tall.global_map = ramp_map(2);
  // 900,000 pixels are enough to fill the table of 4096 codes, which the small pictures may not
  // do.
  tall.images.push_back(image(0, 0, 1000, 900, 2, 5));
  tall.images.back().interlaced = true;
  expect_same_indexes(encode_gif(tall), "interlaced, larger than the screen");
}

}  // namespace
