/*
 * Feeds colour indexes to Put_Code one picture pixel at a time and checks which screen pixels come
 * out, with putpixel recording its calls in pixel_calls. The tests that check whole images go
 * through place(), which sets the global image state, walks the pixels and returns one list of
 * calls for each. rows_of() and final_rows() reduce those lists to screen rows, which are compared
 * with hand-written expectations. All state is global, so each walk starts from reset_program()
 * and reset_capture() before setting its own values.
 */
#include "raster/putcode.h"

#include <gtest/gtest.h>

#include <map>

#include "color/colormap.h"
#include "gif/viewing.h"
#include "raster/geometry.h"
#include "support/capture.h"
#include "support/gifencoder.h"
#include "support/program.h"
#include "viewer/walker.h"

namespace {

// Position and size as an image descriptor gives them, before any option halves or doubles them:
// left 2 becomes screen column 1 at half width.
struct Image {
  uint16_t left, top, width, height;
  bool interlaced;
};

// The putpixel calls of each picture pixel, in the order the pixels arrive; the geometry after
// each in *after when asked.
std::vector<std::vector<PixelCall>> place(uint8_t vmode, const Image& image, int pixels = -1,
                                          int16_t transparent = kNoTransparentColor,
                                          std::vector<std::vector<uint16_t>>* after = nullptr) {
  reset_program();
  TransparentColor = transparent;
  reset_capture();
  for (int i = 0; i < 256; ++i) {
    // Splits the index into two nibbles so that a recorded colour tells which half it came from:
    // index 0x21 has first colour 1 and second colour 2.
    ColrMap[i] = ColrMapEntry{static_cast<uint8_t>(i & 15), static_cast<uint8_t>((i >> 4) & 15)};
  }
  VMode = vmode;
  LeftEdge = image.left;
  TopEdge = image.top;
  Interlaced = image.interlaced;
  Set_Image_Geometry(image.width, image.height);
  // A negative count means the whole image; a larger count than width times height sends surplus
  // pixels.
  if (pixels < 0) pixels = image.width * image.height;
  std::vector<std::vector<PixelCall>> calls;
  for (int i = 0; i < pixels; ++i) {
    const std::size_t before = pixel_calls.size();
    EXPECT_EQ(Put_Code(static_cast<uint16_t>(i & 0xFF)), kKeepDecoding);
    // Takes only the calls added since before. A pixel that draws nothing still gets an empty
    // list, so calls[i] stays the result of pixel i.
    calls.emplace_back(pixel_calls.begin() + before, pixel_calls.end());
    if (after) after->push_back({X, Y, dotx, doty, InterlacePass});
  }
  return calls;
}

// The screen row of each picture pixel drawn with one call; -1 when not drawn.
std::vector<int> rows_of(const std::vector<std::vector<PixelCall>>& calls) {
  std::vector<int> rows;
  for (const auto& c : calls) rows.push_back(c.empty() ? -1 : c[0].row);
  return rows;
}

// Which picture row each screen row shows at the end, for images one pixel wide.
std::map<int, int> final_rows(const std::vector<std::vector<PixelCall>>& calls,
                              const std::vector<int>& picture_rows) {
  std::map<int, int> shown;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    // Later calls overwrite earlier ones, as on a screen, so a row drawn twice shows the last
    // picture row; rows never drawn have no entry.
    for (const PixelCall& call : calls[i]) shown[call.row] = picture_rows[i];
  }
  return shown;
}

// The arrival order of a plain image, for the picture_rows of final_rows().
std::vector<int> in_order(int n) {
  std::vector<int> v;
  for (int i = 0; i < n; ++i) v.push_back(i);
  return v;
}

TEST(PixelPlacement, NoOptionsRowByRow) {
  const auto calls = place(0, {10, 5, 3, 2, false});
  const std::vector<std::pair<int, int>> expected{{10, 5}, {11, 5}, {12, 5},
                                                  {10, 6}, {11, 6}, {12, 6}};
  ASSERT_EQ(calls.size(), expected.size());
  for (std::size_t i = 0; i < calls.size(); ++i) {
    ASSERT_EQ(calls[i].size(), 1u);
    EXPECT_EQ(calls[i][0],
              (PixelCall{static_cast<uint16_t>(i), static_cast<uint16_t>(expected[i].first),
                         static_cast<uint16_t>(expected[i].second)}));
  }
}

TEST(PixelPlacement, MixturesSwapSidesFromRowToRow) {
  const auto calls = place(kColorsOption, {0, 0, 2, 2, false});
  // Index i has first colour i & 15 and second colour i >> 4; index 16 + i shows the swap.
  ASSERT_EQ(calls.size(), 4u);
  // Both colours of index 0 are 0, so this pixel checks only the doubled columns; the swap shows
  // in pixels 1 and 3.
  EXPECT_EQ(calls[0], (std::vector<PixelCall>{{0, 0, 0}, {0, 1, 0}}));
  EXPECT_EQ(calls[1], (std::vector<PixelCall>{{0, 2, 0}, {1, 3, 0}})) << "even row: second first";
  EXPECT_EQ(calls[3], (std::vector<PixelCall>{{3, 2, 1}, {0, 3, 1}})) << "odd row: first first";
}

// One picture row of six pixels under a set of options. At half width the parity of the halved
// left edge picks the survivors: left 0 keeps picture columns 1, 3 and 5, left 2 keeps 0, 2 and 4.
struct ColumnCase {
  const char* name;
  uint8_t vmode;
  uint16_t descriptor_left;
  // Screen columns of picture columns 0 to 5, in order; -1 where none is drawn.
  std::vector<std::vector<int>> columns;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes.
void PrintTo(const ColumnCase& c, std::ostream* os) {
  *os << c.name;
}

class PlacementColumns : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(PlacementColumns, ColumnsLandWhereTheOptionsPutThem) {
  const ColumnCase& c = GetParam();
  const auto calls = place(c.vmode, {c.descriptor_left, 0, 6, 1, false});
  ASSERT_EQ(calls.size(), c.columns.size());
  for (std::size_t i = 0; i < calls.size(); ++i) {
    std::vector<int> got;
    for (const PixelCall& call : calls[i]) got.push_back(call.column);
    EXPECT_EQ(got, c.columns[i]) << "picture column " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Options, PlacementColumns,
    ::testing::Values(
        ColumnCase{"None", 0, 4, {{4}, {5}, {6}, {7}, {8}, {9}}},
        ColumnCase{"HalfWidthLeft0", kHalfWidthOption, 0, {{}, {0}, {}, {1}, {}, {2}}},
        ColumnCase{"HalfWidthLeft2", kHalfWidthOption, 2, {{1}, {}, {2}, {}, {3}, {}}},
        ColumnCase{
            "Mixtures", kColorsOption, 1, {{2, 3}, {4, 5}, {6, 7}, {8, 9}, {10, 11}, {12, 13}}},
        ColumnCase{"MixturesHalfWidth",
                   kColorsOption | kHalfWidthOption,
                   0,
                   {{}, {0, 1}, {}, {2, 3}, {}, {4, 5}}}));

TEST(PixelPlacement, InterlacedRowsArriveInPassOrder) {
  const auto rows = rows_of(place(0, {0, 20, 1, 10, true}));
  // Top 20 plus rows 0 and 8, then 4, then 2 and 6, then the odd rows 1 to 9.
  const std::vector<int> expected{20, 28, 24, 22, 26, 21, 23, 25, 27, 29};
  EXPECT_EQ(rows, expected);
}

TEST(PixelPlacement, SmallInterlacedImagesStayInsideTheirRows) {
  // Below height 5 at least one pass has no row, since the second starts at row 4, the third at 2
  // and the fourth at 1; such passes have to be skipped.
  for (const uint16_t height : std::initializer_list<uint16_t>{1, 2, 3, 4, 5}) {
    const auto rows = rows_of(place(0, {0, 7, 1, height, true}));
    std::vector<int> expected;
    for (int row : interlaced_row_order(height)) expected.push_back(7 + row);
    EXPECT_EQ(rows, expected) << "height " << height;
  }
}

TEST(PixelPlacement, SurplusInterlacedRowsRestOnTheTopRow) {
  const auto rows = rows_of(place(0, {0, 20, 1, 10, true}, 12));
  EXPECT_EQ(rows[10], 20);
  EXPECT_EQ(rows[11], 20);
  // Passes count from 0, so 4 means that all four are over.
  EXPECT_EQ(InterlacePass, 4);
}

TEST(PixelPlacement, SurplusRowsOfAPlainImageGoBelowIt) {
  const auto rows = rows_of(place(0, {0, 198, 1, 2, false}, 4));
  EXPECT_EQ(rows, (std::vector<int>{198, 199, 200, 201})) << "putpixel wraps them, not Put_Code";
}

TEST(PixelPlacement, HalfHeightPairsRowsOfAPlainImage) {
  const auto calls = place(kHalfHeightOption, {0, 0, 1, 7, false});
  // Rows 0 and 1 share screen row 0 and the later one stays; row 6 has no partner and stands alone
  // on row 3.
  EXPECT_EQ(final_rows(calls, in_order(7)), (std::map<int, int>{{0, 1}, {1, 3}, {2, 5}, {3, 6}}));
  // With the halved top row odd, row 0 has the first screen row alone.
  const auto odd = place(kHalfHeightOption, {0, 2, 1, 4, false});
  EXPECT_EQ(final_rows(odd, in_order(4)), (std::map<int, int>{{1, 0}, {2, 2}, {3, 3}}));
}

TEST(PixelPlacement, HalfHeightDropsFourthPassOfInterlacedImage) {
  const auto calls = place(kHalfHeightOption, {0, 40, 1, 9, true});
  std::vector<int> picture_rows;
  for (int row : interlaced_row_order(9)) picture_rows.push_back(row);
  EXPECT_EQ(final_rows(calls, picture_rows),
            (std::map<int, int>{{20, 0}, {21, 2}, {22, 4}, {23, 6}, {24, 8}}));
  for (std::size_t i = 0; i < calls.size(); ++i) {
    // The odd picture rows are exactly the fourth pass. The even ones already fill the halved
    // rows: row 6 lands on 20 + 6 / 2 = 23.
    if (picture_rows[i] % 2 == 1) {
      EXPECT_TRUE(calls[i].empty()) << "row " << picture_rows[i];
    }
  }
  EXPECT_EQ(InterlacePass, 3);
}

TEST(PixelPlacement, IndexAbove255DrawsItsLowByte) {
  reset_program();
  reset_capture();
  // 0x12C & 0xFF is 0x2C. Both colours are 9, so the result does not depend on which one is drawn.
  ColrMap[0x2C] = ColrMapEntry{9, 9};
  LeftEdge = 0;
  Set_Image_Geometry(4, 1);
  Put_Code(0x12C);
  ASSERT_EQ(pixel_calls.size(), 1u);
  EXPECT_EQ(pixel_calls[0].color, 9);
}

}  // namespace

namespace {

// Index i is drawn as i & 0xFF, so the index 7 comes once in every 256 pixels.
TEST(PixelPlacement, TransparentPixelsMoveOnAsDrawnOnesWithoutDrawing) {
  // The values 0 to 7 run through every combination of the three lowest switch bits.
  for (uint8_t vmode = 0; vmode < 8; ++vmode) {
    for (bool interlaced : {false, true}) {
      SCOPED_TRACE("switches " + std::to_string(vmode) + (interlaced ? ", interlaced" : ""));
      // The odd width moves index 7 to other columns as it recurs: pixel 7 is column 7 of the
      // first row to arrive, pixel 263 = 7 * 37 + 4 is column 4 of the eighth.
      const Image image{3, 5, 37, 29, interlaced};
      std::vector<std::vector<uint16_t>> opaque_geometry, transparent_geometry;
      const auto opaque = place(vmode, image, -1, kNoTransparentColor, &opaque_geometry);
      const auto transparent = place(vmode, image, -1, 7, &transparent_geometry);
      // Compares position and pass after every pixel, so a transparent pixel that failed to
      // advance shows up even where nothing is drawn.
      EXPECT_EQ(transparent_geometry, opaque_geometry);
      int dropped = 0;
      for (std::size_t i = 0; i < opaque.size(); ++i) {
        if ((i & 0xFF) != 7) {
          EXPECT_EQ(transparent[i], opaque[i]) << i;
        } else {
          EXPECT_TRUE(transparent[i].empty()) << i;
          // Counts only pixels that the opaque walk did draw. Without one the check above would
          // hold merely because the options had dropped them all.
          dropped += opaque[i].empty() ? 0 : 1;
        }
      }
      EXPECT_GT(dropped, 0);
    }
  }
}

}  // namespace
