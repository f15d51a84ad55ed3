// The images that go to terminals: the sharp 4:3 scaling, the palette PNG, sixels and the
// kitty and iTerm2 sequences that carry them; the symbols that stand in for them.
#include <gtest/gtest.h>
#include <png.h>
#include <sixel.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <regex>
#include <set>
#include <string>
#include <utility>

#include "frontends/presentation.h"
#include "frontends/terminal/imagesequences.h"
#include "frontends/terminal/indexedpng.h"
#include "frontends/terminal/pictureplacement.h"
#include "frontends/terminal/sixelimage.h"
#include "frontends/terminal/symbolpicture.h"
#include "machine/palette.h"

namespace {

using VideoMemory = std::array<uint8_t, 65536>;

// The screen memory has four planes of 0x4000 bytes, each with the even rows first and the odd
// rows from 0x2000 on, 80 bytes to a row and the leftmost pixel in the top bit. Column 13 of row 3
// has offset 0x2000 + 80 + 1 = 0x2051 and bit 0x04. Column must be 0 to 639 and row 0 to 199, as
// nothing here checks them.
void set_screen_pixel(VideoMemory* memory, int column, int row, uint8_t color) {
  const int offset = (row & 1) * 0x2000 + (row >> 1) * 80 + (column >> 3);
  const uint8_t bit = static_cast<uint8_t>(0x80 >> (column & 7));
  // Planes in the order of the colour's bits: blue, green, red, intensity.
  const int planes[] = {0x4000, 0x8000, 0xC000, 0x0000};
  for (int i = 0; i < 4; ++i) {
    uint8_t& byte = (*memory)[static_cast<std::size_t>(planes[i] + offset)];
    // A plane whose colour bit is 0 is cleared, not skipped, so a pixel can be painted over: red
    // (4) drawn on blue (1) must lose its blue bit, or it would come out as 5.
    byte = static_cast<uint8_t>((color >> i) & 1 ? byte | bit : byte & ~bit);
  }
}

// Every colour somewhere, and no two neighbours alike in either direction.
VideoMemory pattern_screen() {
  VideoMemory memory{};
  for (int row = 0; row < 200; ++row) {
    for (int column = 0; column < 640; ++column) {
      // The colours run from 1 to 15. Colour 0 is left out so that a picture pixel can't be
      // mistaken for the black margin. A step right changes the colour by 1 and a step down by 3,
      // modulo 15.
      set_screen_pixel(&memory, column, row, static_cast<uint8_t>((column + 3 * row) % 15 + 1));
    }
  }
  return memory;
}

TEST(PicturePlacement, TheBoxIsTheLargestCentredFourByThree) {
  struct BoxCase {
    int width_px, height_px;
    PictureBox box;
  };
  const BoxCase cases[] = {
      {640, 480, {0, 0, 640, 480}},  {1280, 960, {0, 0, 1280, 960}}, {800, 460, {93, 0, 613, 460}},
      {720, 414, {84, 0, 552, 414}}, {100, 1000, {0, 462, 100, 75}}, {1, 1, {0, 0, 1, 1}},
  };
  for (const BoxCase& c : cases) {
    const PictureBox box = picture_box(c.width_px, c.height_px);
    EXPECT_EQ(box.left, c.box.left) << c.width_px << "x" << c.height_px;
    EXPECT_EQ(box.top, c.box.top) << c.width_px << "x" << c.height_px;
    EXPECT_EQ(box.width, c.box.width) << c.width_px << "x" << c.height_px;
    EXPECT_EQ(box.height, c.box.height) << c.width_px << "x" << c.height_px;
  }
  for (int width_px = 2; width_px < 1400; width_px += 7) {
    for (int height_px = 2; height_px < 1100; height_px += 13) {
      const PictureBox box = picture_box(width_px, height_px);
      ASSERT_LE(box.width, width_px);
      ASSERT_LE(box.height, height_px);
      ASSERT_TRUE(box.width == width_px || box.height == height_px);
      // Within one device pixel of 4:3 in both directions.
      ASSERT_LE(std::abs(4 * box.height - 3 * box.width), 4) << width_px << "x" << height_px;
      ASSERT_LE(std::abs(3 * box.width - 4 * box.height), 3) << width_px << "x" << height_px;
      ASSERT_EQ(box.left, (width_px - box.width) / 2);
      ASSERT_EQ(box.top, (height_px - box.height) / 2);
    }
  }
}

TEST(PicturePlacement, TheImageFillsTheAreaOrAsMuchOfItAsTheTerminalTakes) {
  struct PlacementCase {
    int columns, rows, cell_width_px, cell_height_px, most_width_px, most_height_px;
    bool last_row_kept;
    ImagePlacement placement;
  };
  const PlacementCase cases[] = {
      // 100 by 29 cells of xterm's and of kitty's size, every row.
      {100, 29, 6, 13, 4096, 4096, false, {0, 0, 600, 377, {48, 0, 503, 377}}},
      {100, 29, 9, 18, 4096, 4096, false, {0, 0, 900, 522, {102, 0, 696, 522}}},
      // kitty at 100 by 30; xterm at 100 by 30, its sixels off the last row, the picture
      // centred in all 30.
      {100, 30, 9, 18, 4096, 4096, false, {0, 0, 900, 540, {90, 0, 720, 540}}},
      {100, 30, 6, 13, 4096, 4096, true, {0, 0, 600, 377, {57, 13, 485, 364}}},
      // xterm at 200 by 74 cells takes sixels of 1000 by 975 pixels at most.
      {200, 74, 6, 13, 1000, 975, false, {17, 0, 995, 962, {0, 108, 995, 746}}},
      {200, 75, 6, 13, 1000, 975, true, {17, 0, 995, 962, {0, 114, 995, 746}}},
  };
  for (const PlacementCase& c : cases) {
    const ImagePlacement p = place_picture(c.columns, c.rows, c.cell_width_px, c.cell_height_px,
                                           c.most_width_px, c.most_height_px, c.last_row_kept);
    const ImagePlacement& e = c.placement;
    EXPECT_EQ(std::vector({p.column, p.row, p.width_px, p.height_px, p.box.left, p.box.top,
                           p.box.width, p.box.height}),
              std::vector({e.column, e.row, e.width_px, e.height_px, e.box.left, e.box.top,
                           e.box.width, e.box.height}))
        << c.columns << "x" << c.rows;
  }
  for (int columns = 1; columns < 400; columns += 9) {
    for (int rows = 1; rows < 150; rows += 7) {
      for (const auto& [most_px, last_row_kept] :
           {std::pair{300, false}, {1000, false}, {4096, false}, {1000, true}, {4096, true}}) {
        const ImagePlacement p =
            place_picture(columns, rows, 7, 15, most_px, most_px, last_row_kept);
        const int area_width_px = columns * 7, area_height_px = rows * 15;
        if (last_row_kept && rows > 2) {
          ASSERT_LE(p.row * 15 + p.height_px, area_height_px - 15) << columns << "x" << rows;
        }
        ASSERT_LE(p.width_px, std::min(most_px, area_width_px));
        ASSERT_LE(p.height_px, std::min(most_px, area_height_px));
        ASSERT_LE(p.box.left + p.box.width, p.width_px);
        ASSERT_LE(p.box.top + p.box.height, p.height_px);
        ASSERT_LE(std::abs(4 * p.box.height - 3 * p.box.width), 4);
        // Centred in the whole area within a pixel.
        const int left_px = p.column * 7 + p.box.left, top_px = p.row * 15 + p.box.top;
        ASSERT_LE(std::abs(area_width_px - p.box.width - 2 * left_px), 1) << columns << "x" << rows;
        ASSERT_LE(std::abs(area_height_px - p.box.height - 2 * top_px), 1)
            << columns << "x" << rows;
      }
    }
  }
}

TEST(SharpScale, EveryDevicePixelIsTheNearestScreenPixelAndTheRestIsBlack) {
  const VideoMemory memory = pattern_screen();
  for (const auto& [width_px, height_px] :
       {std::pair{800, 460}, std::pair{1280, 960}, std::pair{2000, 700}, std::pair{300, 200}}) {
    const PictureBox box = picture_box(width_px, height_px);
    const IndexedImage image =
        screen_image_in_box(screen_colors_of(memory), width_px, height_px, box);
    ASSERT_EQ(image.width, width_px);
    ASSERT_EQ(image.height, height_px);
    for (int y = 0; y < height_px; ++y) {
      for (int x = 0; x < width_px; ++x) {
        const bool inside =
            x >= box.left && x < box.left + box.width && y >= box.top && y < box.top + box.height;
        const uint8_t expected = inside ? screen_color_at(memory, (x - box.left) * 640 / box.width,
                                                          (y - box.top) * 200 / box.height)
                                        : 0;
        ASSERT_EQ(image.colors[static_cast<std::size_t>(y) * width_px + x], expected)
            << width_px << "x" << height_px << " at " << x << "," << y;
      }
    }
  }
}

TEST(SharpScale, EachScreenPixelIsABlockOfWholeDevicePixelsAtLeastOneWide) {
  const VideoMemory memory = pattern_screen();
  const PictureBox box = picture_box(1000, 700);
  const IndexedImage image = screen_image_in_box(screen_colors_of(memory), 1000, 700, box);
  // Along a row the colour changes at every screen pixel: count the runs.
  const uint8_t* row = &image.colors[static_cast<std::size_t>(box.top) * image.width + box.left];
  int runs = 1;
  for (int x = 1; x < box.width; ++x) runs += row[x] != row[x - 1];
  EXPECT_EQ(runs, 640);
  int column_runs = 1;
  for (int y = box.top + 1; y < box.top + box.height; ++y) {
    column_runs += image.colors[static_cast<std::size_t>(y) * image.width + box.left] !=
                   image.colors[static_cast<std::size_t>(y - 1) * image.width + box.left];
  }
  EXPECT_EQ(column_runs, 200);
}

IndexedImage small_image() {
  IndexedImage image;
  image.width = 37;  // odd, so that the last PNG byte holds half a pair
  // A sixel band is six rows high, so 13 rows make two full bands and one with a single row in
  // use.
  image.height = 13;
  for (int i = 0; i < image.width * image.height; ++i) {
    // 7 has no factor in common with 16, so the first 16 pixels already hold the 16 colours. Each
    // row starts 37 * 7 % 16 = 3 colours after the one above, so a wrong row length shows up in
    // the comparisons.
    image.colors.push_back(static_cast<uint8_t>((i * 7) % 16));
  }
  return image;
}

TEST(IndexedPng, DecodesToTheDisplayColoursExactly) {
  const IndexedImage image = small_image();
  const std::string png = indexed_png(image);
  ASSERT_FALSE(png.empty());
  // libpng's simplified reader wants the structure zeroed and its version set before the first
  // call.
  png_image decoded{};
  decoded.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&decoded, png.data(), png.size()));
  EXPECT_EQ(decoded.width, 37u);
  EXPECT_EQ(decoded.height, 13u);
  EXPECT_EQ(decoded.colormap_entries, 16u);
  // The format has to be set after the header is read and before the buffer is sized, since
  // PNG_IMAGE_SIZE depends on it. From here libpng turns palette indices into three bytes a pixel,
  // so the comparison covers the palette as well as the indices.
  decoded.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(decoded));
  // A row stride of 0 means rows packed without gaps, which the 3 * i indexing below relies on.
  ASSERT_TRUE(png_image_finish_read(&decoded, nullptr, rgb.data(), 0, nullptr));
  for (std::size_t i = 0; i < image.colors.size(); ++i) {
    const Rgb& color = kDisplayColors[image.colors[i]];
    ASSERT_EQ(rgb[3 * i], color.red) << i;
    ASSERT_EQ(rgb[3 * i + 1], color.green) << i;
    ASSERT_EQ(rgb[3 * i + 2], color.blue) << i;
  }
}

TEST(SixelImage, SixteenRegistersInTheDisplayColoursAndThePixelsAsTheyAre) {
  const IndexedImage image = small_image();
  // Not const, because the decoder below takes a pointer to bytes it could change.
  std::string sixels = sixel_image_sequence(image);
  ASSERT_EQ(sixels.substr(0, 2), "\x1bP");
  ASSERT_EQ(sixels.substr(sixels.size() - 2), "\x1b\\");
  // Registers are set in percent, the nearest to each display colour.
  const std::regex register_definition("#([0-9]+);2;([0-9]+);([0-9]+);([0-9]+)");
  std::set<int> registers;
  for (auto it = std::sregex_iterator(sixels.begin(), sixels.end(), register_definition);
       it != std::sregex_iterator(); ++it) {
    const int number = std::stoi((*it)[1]);
    // This has to stop the test at once, as the number indexes the table of 16 colours next.
    ASSERT_LT(number, 16);
    const Rgb& color = kDisplayColors[static_cast<std::size_t>(number)];
    // Adding 127 rounds to the nearest percent: 168 gives 16927 / 255 = 66, where plain division
    // would give 65.
    EXPECT_EQ(std::stoi((*it)[2]), (color.red * 100 + 127) / 255) << number;
    EXPECT_EQ(std::stoi((*it)[3]), (color.green * 100 + 127) / 255) << number;
    EXPECT_EQ(std::stoi((*it)[4]), (color.blue * 100 + 127) / 255) << number;
    registers.insert(number);
  }
  EXPECT_EQ(registers.size(), 16u);

  unsigned char* pixels = nullptr;
  unsigned char* palette = nullptr;
  int width = 0, height = 0, colors = 0;
  // Passing no allocator makes libsixel use malloc for the pixels and the palette, so the test
  // owns both and releases them with free.
  ASSERT_EQ(sixel_decode_raw(reinterpret_cast<unsigned char*>(sixels.data()),
                             static_cast<int>(sixels.size()), &pixels, &width, &height, &palette,
                             &colors, nullptr),
            SIXEL_OK);
  EXPECT_EQ(width, image.width);
  EXPECT_EQ(height, image.height);
  for (int i = 0; i < width * height; ++i) {
    // The decoder returns register numbers, so equality also shows that register n stands for
    // display colour n, without any renumbering.
    ASSERT_EQ(pixels[i], image.colors[static_cast<std::size_t>(i)]) << i;
  }
  std::free(pixels);
  std::free(palette);
}

TEST(ImageSequences, Base64AsTheStandardGivesIt) {
  // The lengths from 0 to 6 go through the three possible remainders modulo 3, and so through no,
  // two and one padding signs.
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(base64(bytes), text) << bytes;
  // The length is given because the zero byte would otherwise end the string. The last six bits of
  // 0xFE are 62 and the first six of 0xFF are 63, which brings in both signs that are not letters
  // or digits.
  EXPECT_EQ(base64(std::string("\xff\x00\xfe", 3)), "/wD+");
}

TEST(ImageSequences, KittyImagesGoInChunksUnderOneIdWithoutAnswers) {
  std::string png(10'000, '\0');
  // 31 is odd, so the bytes take on all 256 values, zero and escape among them; raw, these would
  // break the sequence.
  for (std::size_t i = 0; i < png.size(); ++i) png[i] = static_cast<char>(i * 31);
  const std::string sequence = kitty_image_sequence(png, 1234);
  const std::regex command("\x1b_G([^;]*);([^\x1b]*)\x1b\\\\");
  std::string payload;
  std::vector<std::string> controls;
  for (auto it = std::sregex_iterator(sequence.begin(), sequence.end(), command);
       it != std::sregex_iterator(); ++it) {
    controls.push_back((*it)[1]);
    EXPECT_LE((*it)[2].length(), 4096);
    payload += (*it)[2];
  }
  // 10,000 bytes are 3,334 groups of three, the last one padded, and 3,334 * 4 = 13,336. Three
  // chunks of 4,096 leave 1,048 for the fourth.
  ASSERT_EQ(controls.size(), 4u);  // 13,336 bytes of base64
  // The first chunk alone carries the image's settings; the others say just whether more follows.
  // q=2 keeps the terminal from answering, since an answer would arrive as if it were typed input.
  EXPECT_EQ(controls[0], "a=T,f=100,i=1234,p=1,q=2,C=1,m=1");
  EXPECT_EQ(controls[1], "m=1");
  EXPECT_EQ(controls[2], "m=1");
  EXPECT_EQ(controls[3], "m=0");
  EXPECT_EQ(payload, base64(png));
  EXPECT_EQ(kitty_delete_sequence(1234), "\x1b_Ga=d,d=I,i=1234,q=2\x1b\\");
}

TEST(ImageSequences, ItermImagesAreStretchedOverTheirCells) {
  // The size counts the bytes before base64, 3 for \"foo\", while width and height are in cells.
  EXPECT_EQ(iterm_image_sequence("foo", 80, 23),
            "\x1b]1337;File=inline=1;size=3;width=80;height=23;preserveAspectRatio=0:Zm9v\a");
}

VideoMemory screen_of(uint8_t color) {
  VideoMemory memory{};
  for (int row = 0; row < 200; ++row) {
    for (int column = 0; column < 640; ++column) set_screen_pixel(&memory, column, row, color);
  }
  return memory;
}

TEST(SymbolPicture, ACellOfOneColourIsABlankInIt) {
  for (const SymbolSet set : {SymbolSet::kQuadrants, SymbolSet::kSextants}) {
    for (uint8_t color = 0; color < 16; ++color) {
      for (const SymbolCell& cell : symbol_cells(screen_colors_of(screen_of(color)), 7, 5, set)) {
        EXPECT_EQ(cell.mask, 0) << int{color};
        EXPECT_EQ(cell.background, color);
      }
    }
  }
}

// Cells of 10 by 10 screen pixels, on blue: a red band over the top third of the first row of
// cells, a light green column over the left half of the first column, a white dot too small to
// be more than the part it falls in.
TEST(SymbolPicture, EachCellShowsItsPixelsInTwoOfTheirOwnColours) {
  VideoMemory memory = screen_of(1);
  for (int column = 10; column < 640; ++column) {
    for (int row = 0; row < 3; ++row) set_screen_pixel(&memory, column, row, 4);
  }
  for (int row = 10; row < 200; ++row) {
    for (int column = 0; column < 5; ++column) set_screen_pixel(&memory, column, row, 10);
  }
  set_screen_pixel(&memory, 15, 15, 15);
  const std::vector<SymbolCell> cells =
      symbol_cells(screen_colors_of(memory), 64, 20, SymbolSet::kSextants);
  const SymbolCell& band = cells[5];
  EXPECT_EQ(symbol_text(band.mask), "\U0001FB02");  // the top third
  EXPECT_EQ(band.foreground, 4);
  EXPECT_EQ(band.background, 1);
  const SymbolCell& column = cells[64 * 5];
  EXPECT_EQ(symbol_text(column.mask), "\u258C");  // the left half
  EXPECT_EQ(column.foreground, 10);
  EXPECT_EQ(column.background, 1);
  const SymbolCell& dot = cells[64 + 1];
  EXPECT_EQ(dot.background, 1);
  EXPECT_TRUE(dot.mask == 0 || dot.foreground == 15);
  const SymbolCell& plain = cells[64 * 10 + 10];
  EXPECT_EQ(plain.mask, 0);
  EXPECT_EQ(plain.background, 1);
}

bool is_sextant(std::string_view text) {
  return text.size() == 4 && text.substr(0, 3) == "\xF0\x9F\xAC";
}

// A blank, a block element (U+2580 to U+259F, E2 96 80..9F) or a sextant (U+1FB00 on).
TEST(SymbolPicture, EveryMaskHasItsComplementAndOneSymbolOfBlocksOrSextants) {
  for (const auto& [set, count] :
       {std::pair{SymbolSet::kQuadrants, 16u}, std::pair{SymbolSet::kSextants, 16u + 60u}}) {
    const std::vector<SymbolMask>& masks = symbol_masks(set);
    const std::set<SymbolMask> unique(masks.begin(), masks.end());
    EXPECT_EQ(unique.size(), masks.size());
    EXPECT_EQ(masks.size(), count);
    for (const SymbolMask mask : masks) {
      EXPECT_TRUE(unique.count(static_cast<SymbolMask>(~mask & 0xFFF))) << mask;
      const std::string_view text = symbol_text(mask);
      const bool blank = text == " ";
      const bool block = text.size() == 3 && text.substr(0, 2) == "\xE2\x96" &&
                         static_cast<uint8_t>(text[2]) >= 0x80 &&
                         static_cast<uint8_t>(text[2]) <= 0x9F;
      EXPECT_TRUE(blank || block || (set == SymbolSet::kSextants && is_sextant(text))) << mask;
    }
  }
}

// In blanks alone, each cell takes the colour that covers most of it, whichever of the 16 it
// is, and the picture's text is ASCII from end to end.
TEST(SymbolPicture, BlanksShowEachCellInTheColourThatCoversMostOfIt) {
  VideoMemory memory{};
  for (int row = 0; row < 200; ++row) {
    for (int column = 0; column < 640; ++column) {
      // 16 columns of cells, each a colour of its own, with a band of the next colour over a
      // third of it.
      const int cell = column / 40;
      const bool band = column % 40 < 13;
      set_screen_pixel(&memory, column, row, static_cast<uint8_t>((cell + (band ? 1 : 0)) % 16));
    }
  }
  const std::vector<SymbolCell> cells =
      symbol_cells(screen_colors_of(memory), 16, 4, SymbolSet::kBlanks);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    EXPECT_EQ(cells[i].mask, 0) << i;
    EXPECT_EQ(cells[i].background, i % 16) << i;
  }
  const std::string text = symbol_picture_text(cells, 16, 4, 20, 6, PictureColors::k16);
  EXPECT_TRUE(std::all_of(text.begin(), text.end(),
                          [](char c) { return static_cast<unsigned char>(c) < 0x80; }));
}

// A picture of fine detail, in quadrants: not one sextant among its bytes, though drawn with
// sextants it has many; the quadrants still follow the detail (a cell split in two colours).
TEST(SymbolPicture, TerminalsWithoutSextantsGetHalvesAndQuadrantsOnly) {
  VideoMemory memory{};
  for (int row = 0; row < 200; ++row) {
    for (int column = 0; column < 640; ++column) {
      set_screen_pixel(&memory, column, row, static_cast<uint8_t>((column / 7 + row / 3) % 3 * 5));
    }
  }
  auto sextants_in = [&](SymbolSet set) {
    const std::string text = symbol_picture_text(
        symbol_cells(screen_colors_of(memory), 80, 24, set), 80, 24, 80, 24, PictureColors::k16);
    int count = 0;
    for (std::size_t at = text.find("\xF0\x9F\xAC"); at != std::string::npos;
         at = text.find("\xF0\x9F\xAC", at + 1)) {
      ++count;
    }
    return count;
  };
  EXPECT_EQ(sextants_in(SymbolSet::kQuadrants), 0);
  EXPECT_GT(sextants_in(SymbolSet::kSextants), 100);
  int split = 0;
  for (const SymbolCell& cell :
       symbol_cells(screen_colors_of(memory), 80, 24, SymbolSet::kQuadrants)) {
    split += cell.mask != 0 ? 1 : 0;
  }
  EXPECT_GT(split, 80 * 24 / 2);
}

// Narrow areas in the cells of the terminals that were measured (lxterminal 8 by 17, zutty 9 by
// 19, qterminal 10 by 21, xterm 6 by 13, kitty 9 by 18): the picture stays within 2% of 4:3
// where any size can, and is as large as that allows.
TEST(SymbolPicture, ThePictureKeepsItsShapeInNarrowAreasToo) {
  auto shape_error = [](const SymbolArea& area, int cell_width_px, int cell_height_px) {
    return std::abs(
        double(area.columns) * cell_width_px * 3 / (double(area.rows) * cell_height_px * 4) - 1);
  };
  for (const auto& [cell_width_px, cell_height_px] :
       {std::pair{8, 17}, std::pair{9, 19}, std::pair{10, 21}, std::pair{6, 13},
        std::pair{9, 18}}) {
    for (int columns = 30; columns <= 240; ++columns) {
      for (const int rows : {10, 17, 24, 30, 55}) {
        const SymbolArea area = symbol_area(columns, rows, cell_width_px, cell_height_px);
        ASSERT_LE(area.columns, columns);
        ASSERT_LE(area.rows, rows);
        EXPECT_LE(shape_error(area, cell_width_px, cell_height_px), 0.02)
            << columns << " by " << rows << " cells of " << cell_width_px << " by "
            << cell_height_px;
        // Within a few cells of the largest 4:3 picture that the area holds: whole cells of
        // the right shape are few in a narrow area.
        const double widest = std::min(
            double(columns), double(rows) * cell_height_px * 4 / (double(cell_width_px) * 3));
        EXPECT_GE(area.columns, widest * 0.85 - 2) << columns << " by " << rows;
      }
    }
  }
  const SymbolArea tiny = symbol_area(1, 1, 9, 18);
  EXPECT_EQ(tiny.columns, 1);
  EXPECT_EQ(tiny.rows, 1);
}

// Only the 16 display colours reach the terminal, as the colours of its mode, around the
// picture black; never reverse video.
TEST(SymbolPicture, OnlyTheDisplayColoursAreSentAndTheMarginsAreBlack) {
  // Blocks of every colour, their edges across cells.
  VideoMemory memory{};
  for (int row = 0; row < 200; ++row) {
    for (int column = 0; column < 640; ++column) {
      set_screen_pixel(&memory, column, row, static_cast<uint8_t>((column / 37 + row / 23) % 16));
    }
  }
  const std::vector<SymbolCell> cells =
      symbol_cells(screen_colors_of(memory), 40, 15, SymbolSet::kSextants);
  std::set<std::string> allowed_true, allowed_256;
  for (std::size_t color = 0; color < 16; ++color) {
    const Rgb& rgb = kDisplayColors[color];
    const std::string values =
        std::to_string(rgb.red) + ";" + std::to_string(rgb.green) + ";" + std::to_string(rgb.blue);
    allowed_true.insert("38;2;" + values);
    allowed_true.insert("48;2;" + values);
    allowed_256.insert("38;5;" + std::to_string(nearest_256()[color]));
    allowed_256.insert("48;5;" + std::to_string(nearest_256()[color]));
  }
  EXPECT_EQ(nearest_256()[1], 19);   // 0, 0, 175
  EXPECT_EQ(nearest_256()[6], 130);  // 175, 95, 0
  EXPECT_EQ(nearest_256()[7], 248);  // grey 168
  const std::regex sgr("\x1b\\[([0-9;]*)m");
  for (const PictureColors colors :
       {PictureColors::kTrueColor, PictureColors::k256, PictureColors::k16}) {
    const std::string text = symbol_picture_text(cells, 40, 15, 50, 17, colors);
    std::set<std::string> seen;
    for (auto match = std::sregex_iterator(text.begin(), text.end(), sgr);
         match != std::sregex_iterator(); ++match) {
      seen.insert((*match)[1]);
    }
    EXPECT_GE(seen.size(), 32u);  // every colour in front and behind
    for (const std::string& codes : seen) {
      if (codes == "0") continue;  // the closing reset
      bool allowed = false;
      if (colors == PictureColors::kTrueColor) allowed = allowed_true.count(codes) > 0;
      if (colors == PictureColors::k256) allowed = allowed_256.count(codes) > 0;
      if (colors == PictureColors::k16) {
        const int code = std::atoi(codes.c_str());
        allowed = codes.find(';') == std::string::npos &&
                  ((code >= 30 && code <= 37) || (code >= 40 && code <= 47) ||
                   (code >= 90 && code <= 97) || (code >= 100 && code <= 107));
      }
      EXPECT_TRUE(allowed) << codes;
    }
    // The first row is margin: a black background, blanks all along.
    const std::string black = colors == PictureColors::kTrueColor ? "\x1b[48;2;0;0;0m"
                              : colors == PictureColors::k256     ? "\x1b[48;5;16m"
                                                                  : "\x1b[40m";
    EXPECT_EQ(text.substr(0, 6 + black.size() + 50), "\x1b[1;1H" + black + std::string(50, ' '));
  }
}

}  // namespace
