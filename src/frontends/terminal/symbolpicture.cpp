/*
 * Turns the screen's palette pixels into terminal text in two steps. symbol_cells counts the
 * colours under twelve parts of each cell and lets best_cell pick the mask and colour pair of
 * least error; symbol_picture_text then writes those cells with cursor moves and colour changes.
 * symbol_area gives a size for the picture, and both steps must be given the same columns and
 * rows, since the cells pass between them as one flat row-by-row list. The symbol table, the
 * colour distances and the 256-colour map are built on first use and kept for the run.
 */
#include "frontends/terminal/symbolpicture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <span>

namespace {

// Twelve parts, so a mask uses bits 0 to 11 of its 16.
constexpr int kParts = kSymbolGridColumns * kSymbolGridRows;
constexpr uint8_t kBlack = 0;
// The blank, the full block, the halves and the quadrants come first in the table of symbols.
constexpr std::size_t kQuadrantSymbols = 16;

struct Symbol {
  SymbolMask mask;
  std::string text;
};

// Makes the one, three and four byte forms only, which is all the table needs: a space, U+2580 (E2
// 96 80) and its neighbours, and the sextants from U+1FB00. A code point from 0x80 to 0x7FF would
// need a two byte form.
std::string utf8(uint32_t code_point) {
  std::string text;
  if (code_point < 0x80) {
    text += static_cast<char>(code_point);
  } else if (code_point < 0x10000) {
    text += static_cast<char>(0xE0 | code_point >> 12);
    text += static_cast<char>(0x80 | (code_point >> 6 & 0x3F));
    text += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | code_point >> 18);
    text += static_cast<char>(0x80 | (code_point >> 12 & 0x3F));
    text += static_cast<char>(0x80 | (code_point >> 6 & 0x3F));
    text += static_cast<char>(0x80 | (code_point & 0x3F));
  }
  return text;
}

// The grid mask of a symbol made of bands, each band rows_per_band grid rows high and two
// columns wide; bit band * 2 + column of bands says which show the foreground.
SymbolMask mask_of_bands(unsigned bands, int rows_per_band) {
  SymbolMask mask = 0;
  for (int part = 0; part < kParts; ++part) {
    const int row = part / kSymbolGridColumns;
    const int column = part % kSymbolGridColumns;
    // With three rows a band, part 7 is row 3, column 1, so it takes bit 3 / 3 * 2 + 1 = 3, the
    // bottom right quadrant. Bands of 1 then give parts 0, 2 and 4, the mask 0x15.
    if (bands >> (row / rows_per_band * kSymbolGridColumns + column) & 1) {
      mask = static_cast<SymbolMask>(mask | 1u << part);
    }
  }
  return mask;
}

// The blank, the full block, the halves and quadrants (two by two), then the sextants (two by
// three) that are not among them.
const std::vector<Symbol>& symbols() {
  // By quadrant bits: 1 top left, 2 top right, 4 bottom left, 8 bottom right.
  static constexpr std::array<uint32_t, 16> kQuadrants{
      0x20,   0x2598, 0x259D, 0x2580, 0x2596, 0x258C, 0x259E, 0x259B,
      0x2597, 0x259A, 0x2590, 0x259C, 0x2584, 0x2599, 0x259F, 0x2588,
  };
  // Sextants 1 to 62 follow each other from U+1FB00, leaving out the two that are half blocks.
  static constexpr unsigned kLeftHalfSextant = 0b010101, kRightHalfSextant = 0b101010;
  // The order matters: symbols_of takes the sets as the first 1, the first 16 or all of the
  // entries, so new symbols may only go after these.
  static const std::vector<Symbol> table = [] {
    std::vector<Symbol> made;
    for (unsigned quadrants = 0; quadrants < kQuadrants.size(); ++quadrants) {
      made.push_back({mask_of_bands(quadrants, 3), utf8(kQuadrants[quadrants])});
    }
    uint32_t code_point = 0x1FB00;
    for (unsigned sextants = 1; sextants < 63; ++sextants) {
      // The skip comes before code_point moves on, because the two half blocks have no place in
      // the sextant range: sextants 20 is U+1FB13 and 22 is U+1FB14.
      if (sextants == kLeftHalfSextant || sextants == kRightHalfSextant) continue;
      made.push_back({mask_of_bands(sextants, 2), utf8(code_point++)});
    }
    return made;
  }();
  return table;
}

// At most 3 * 255 * 255 = 195075, well within 32 bits.
int32_t squared_distance(const DisplayRgb& a, const DisplayRgb& b) {
  const int32_t red = a.red - b.red, green = a.green - b.green, blue = a.blue - b.blue;
  return red * red + green * green + blue * blue;
}

using Distances = std::array<std::array<int32_t, kDisplayColorCount>, kDisplayColorCount>;

const Distances& display_distances() {
  static const Distances distances = [] {
    Distances made{};
    for (uint8_t a = 0; a < kDisplayColorCount; ++a) {
      for (uint8_t b = 0; b < kDisplayColorCount; ++b) {
        made[a][b] = squared_distance(display_rgb(a), display_rgb(b));
      }
    }
    return made;
  }();
  return distances;
}

// Takes 16 to 255 only; a lower index would give a negative place in the cube. Index 130 is 114 in
// the cube, levels 3, 1 and 0, so 175, 95, 0; from 232 on come the greys, 8 to 238 in steps of 10.
DisplayRgb colour_of_256(int index) {
  if (index >= 232) {
    const auto grey = static_cast<uint8_t>(8 + 10 * (index - 232));
    return {grey, grey, grey};
  }
  constexpr std::array<uint8_t, 6> kLevels{0, 95, 135, 175, 215, 255};
  const int cube = index - 16;
  return {kLevels[static_cast<std::size_t>(cube / 36)],
          kLevels[static_cast<std::size_t>(cube / 6 % 6)],
          kLevels[static_cast<std::size_t>(cube % 6)]};
}

// The terminal's own 16 colours in ANSI order (red is bit 0, blue bit 2), for a display colour.
constexpr int ansi_number(uint8_t color) {
  // Swaps bits 0 and 2 and drops bit 3, which the caller adds as brightness: 1 becomes 4, 4
  // becomes 1, and 6 becomes 3.
  return (color & 1) << 2 | (color & 2) | (color & 4) >> 2;
}

void append_color(std::string* text, bool foreground, uint8_t color, PictureColors colors) {
  char sequence[32];
  const DisplayRgb rgb = display_rgb(color);
  switch (colors) {
    case PictureColors::kTrueColor:
      std::snprintf(sequence, sizeof sequence, "\x1b[%d;2;%d;%d;%dm", foreground ? 38 : 48, rgb.red,
                    rgb.green, rgb.blue);
      break;
    case PictureColors::k256:
      std::snprintf(sequence, sizeof sequence, "\x1b[%d;5;%dm", foreground ? 38 : 48,
                    nearest_256()[color]);
      break;
    case PictureColors::k16:
      // Colours 8 to 15 use the bright codes, 60 higher: 12 is 30 + 60 + 1 = 91 as foreground and
      // 101 as background.
      std::snprintf(sequence, sizeof sequence, "\x1b[%dm",
                    (foreground ? 30 : 40) + (color >= 8 ? 60 : 0) + ansi_number(color));
      break;
  }
  *text += sequence;
}

// The spans point into the static table, so they stay good for the whole run.
std::span<const Symbol> symbols_of(SymbolSet set) {
  const std::span<const Symbol> all(symbols());
  switch (set) {
    case SymbolSet::kQuadrants:
      return all.first(kQuadrantSymbols);
    case SymbolSet::kSextants:
      return all;
    case SymbolSet::kBlanks:
      break;
  }
  return all.first(1);
}

// The symbol and its two colours that show a cell best: the least distance between each pixel's
// colour and the colour that its part shows.
SymbolCell best_cell(const std::array<std::array<uint16_t, 16>, kParts>& counts,
                     std::span<const Symbol> set) {
  uint16_t present = 0;
  for (const auto& part : counts) {
    for (std::size_t color = 0; color < 16; ++color) {
      if (part[color] > 0) present = static_cast<uint16_t>(present | 1u << color);
    }
  }
  // True for no colour or a single one: clearing the lowest set bit leaves nothing. Such a cell
  // needs no search and is a blank in that colour.
  if ((present & (present - 1)) == 0) {
    const auto only = static_cast<uint8_t>(present == 0 ? kBlack : __builtin_ctz(present));
    return {0, only, only};
  }
  // What each part costs shown in each colour present.
  const Distances& distances = display_distances();
  std::array<std::array<int64_t, kParts>, 16> cost{};
  for (std::size_t shown = 0; shown < 16; ++shown) {
    if ((present >> shown & 1) == 0) continue;
    for (std::size_t part = 0; part < kParts; ++part) {
      int64_t sum = 0;
      for (std::size_t color = 0; color < 16; ++color) {
        // Summed in 64 bits, since one full count of 65535 times the largest distance is already
        // beyond 32.
        sum += int64_t{counts[part][color]} * distances[color][shown];
      }
      cost[shown][part] = sum;
    }
  }
  SymbolCell best{0, kBlack, kBlack};
  int64_t best_cost = std::numeric_limits<int64_t>::max();
  // The pair search below needs two different colours, which a blank cannot show, so this set is
  // handled apart.
  if (set.size() == 1) {  // the blank alone: the one colour that costs least over the cell
    for (uint8_t shown = 0; shown < 16; ++shown) {
      if ((present >> shown & 1) == 0) continue;
      int64_t total = 0;
      for (std::size_t part = 0; part < kParts; ++part) total += cost[shown][part];
      if (total < best_cost) {
        best_cost = total;
        best = {0, shown, shown};
      }
    }
    return best;
  }
  for (uint8_t foreground = 0; foreground < 16; ++foreground) {
    if ((present >> foreground & 1) == 0) continue;
    for (uint8_t background = 0; background < foreground; ++background) {
      if ((present >> background & 1) == 0) continue;
      // Every mask's complement is in the set too, so one order of the pair is enough.
      for (const Symbol& symbol : set) {
        int64_t total = 0;
        for (std::size_t part = 0; part < kParts; ++part) {
          total += (symbol.mask >> part & 1) != 0 ? cost[foreground][part] : cost[background][part];
        }
        // Strictly less, so a tie keeps the earlier symbol in the table, a quadrant before a
        // sextant.
        if (total < best_cost) {
          best_cost = total;
          best = {symbol.mask, foreground, background};
        }
      }
    }
  }
  // A blank shows no foreground, so the one left from the search is replaced, as in the other
  // blank results.
  if (best.mask == 0) best.foreground = best.background;
  return best;
}

}  // namespace

// Searches from 16 up, and a tie keeps the lower index.
const std::array<uint8_t, kDisplayColorCount>& nearest_256() {
  static const std::array<uint8_t, kDisplayColorCount> nearest = [] {
    std::array<uint8_t, kDisplayColorCount> made{};
    for (uint8_t color = 0; color < kDisplayColorCount; ++color) {
      int32_t best = std::numeric_limits<int32_t>::max();
      for (int index = 16; index < 256; ++index) {
        const int32_t distance = squared_distance(display_rgb(color), colour_of_256(index));
        if (distance < best) {
          best = distance;
          made[color] = static_cast<uint8_t>(index);
        }
      }
    }
    return made;
  }();
  return nearest;
}

// The view points into the static table and needs no copy. A mask that no symbol has is shown as a
// space.
std::string_view symbol_text(SymbolMask mask) {
  for (const Symbol& symbol : symbols()) {
    if (symbol.mask == mask) return symbol.text;
  }
  return " ";
}

// The lists are indexed by the value of SymbolSet, so a new set needs a larger array and a place
// in the loop below.
const std::vector<SymbolMask>& symbol_masks(SymbolSet set) {
  static const std::array<std::vector<SymbolMask>, 3> masks = [] {
    std::array<std::vector<SymbolMask>, 3> made;
    for (const SymbolSet each : {SymbolSet::kQuadrants, SymbolSet::kSextants, SymbolSet::kBlanks}) {
      for (const Symbol& symbol : symbols_of(each)) {
        made[static_cast<std::size_t>(each)].push_back(symbol.mask);
      }
    }
    return made;
  }();
  return masks[static_cast<std::size_t>(set)];
}

// Tries widths from the full area down and returns the first within the tolerance. For 80 by 24
// cells of 10 by 20 pixels, 66 columns and more need over 24 rows, 65 by 24 is off by 0.0156, and
// 64 by 24 is exact. Sizes below 1 are raised to 1, so nothing is divided by zero.
SymbolArea symbol_area(int area_columns, int area_rows, int cell_width_px, int cell_height_px) {
  area_columns = std::max(area_columns, 1);
  area_rows = std::max(area_rows, 1);
  cell_width_px = std::max(cell_width_px, 1);
  cell_height_px = std::max(cell_height_px, 1);
  // How far columns by rows is from 4:3, as a share.
  auto error = [&](int columns, int rows) {
    return std::abs(double(columns) * cell_width_px * 3 / (double(rows) * cell_height_px * 4) - 1);
  };
  SymbolArea nearest{1, 1};
  double nearest_error = error(1, 1);
  // From the widest picture down: the rows nearest to 4:3 for each width.
  for (int columns = area_columns; columns >= 1; --columns) {
    // Adding half the divisor rounds to the nearest row: 65 columns of 10 by 20 cells give (1950 +
    // 40) / 80 = 24.
    const int64_t exact_rows_x4 = int64_t{columns} * cell_width_px * 3;  // rows * height * 4
    const int rows = std::max(1, static_cast<int>((exact_rows_x4 + int64_t{cell_height_px} * 2) /
                                                  (int64_t{cell_height_px} * 4)));
    if (rows > area_rows) continue;
    const double shape_error = error(columns, rows);
    if (shape_error <= kSymbolShapeTolerance) return {columns, rows};
    if (shape_error < nearest_error) {
      nearest_error = shape_error;
      nearest = {columns, rows};
    }
  }
  return nearest;
}

std::vector<SymbolCell> symbol_cells(const ScreenColors& screen, int columns, int rows,
                                     SymbolSet set) {
  columns = std::max(columns, 1);
  rows = std::max(rows, 1);
  // The screen pixels under each part: those it overlaps, at least one.
  auto span = [](int part, int parts, int pixels, int* first, int* end) {
    *first = static_cast<int>(int64_t{part} * pixels / parts);
    *end = static_cast<int>((int64_t{part + 1} * pixels + parts - 1) / parts);
    *end = std::max(*end, *first + 1);
  };
  std::vector<SymbolCell> cells;
  cells.reserve(static_cast<std::size_t>(columns) * rows);
  std::array<std::array<uint16_t, 16>, kParts> counts{};
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      for (int part = 0; part < kParts; ++part) {
        // The counts are reused from cell to cell, so each part starts again from zero.
        counts[static_cast<std::size_t>(part)] = {};
        int x_first = 0, x_end = 0, y_first = 0, y_end = 0;
        // Starts round down and ends round up, so neighbours may share a pixel: 4 parts over 10
        // pixels cover 0 to 3, 2 to 5, 5 to 8 and 7 to 10, the ends left out.
        span(column * kSymbolGridColumns + part % kSymbolGridColumns, columns * kSymbolGridColumns,
             kScreenColumns, &x_first, &x_end);
        span(row * kSymbolGridRows + part / kSymbolGridColumns, rows * kSymbolGridRows, kScreenRows,
             &y_first, &y_end);
        for (int y = y_first; y < y_end; ++y) {
          for (int x = x_first; x < x_end; ++x) {
            // The pixel value is the index into 16 counters, so the screen may hold only 0 to 15.
            auto& count = counts[static_cast<std::size_t>(part)]
                                [screen[static_cast<std::size_t>(y) * kScreenColumns + x]];
            // Stops at the top, because a count that wrapped to 0 would make its colour seem
            // absent.
            if (count < std::numeric_limits<uint16_t>::max()) ++count;
          }
        }
      }
      cells.push_back(best_cell(counts, symbols_of(set)));
    }
  }
  return cells;
}

std::string symbol_picture_text(const std::vector<SymbolCell>& cells, int columns, int rows,
                                int area_columns, int area_rows, PictureColors colors) {
  // An odd cell left over goes to the right, or below for top: 65 columns in 80 leave 7 on the
  // left and 8 on the right.
  const int left = (area_columns - columns) / 2;
  const int top = (area_rows - rows) / 2;
  const SymbolCell margin{0, kBlack, kBlack};
  std::string text;
  for (int y = 0; y < area_rows; ++y) {
    char place[32];
    // Rows count from 1 here. Placing each one needs no line feed, which would scroll the screen
    // on the last row, and does not depend on how the terminal wraps.
    std::snprintf(place, sizeof place, "\x1b[%d;1H", y + 1);
    text += place;
    int foreground = -1, background = -1;  // what the terminal has now; unknown at a row's start
    for (int x = 0; x < area_columns; ++x) {
      const bool inside = y >= top && y < top + rows && x >= left && x < left + columns;
      const SymbolCell& cell =
          inside ? cells[static_cast<std::size_t>(y - top) * columns + (x - left)] : margin;
      if (cell.background != background) {
        append_color(&text, false, cell.background, colors);
        background = cell.background;
      }
      // A blank shows no foreground, so no change is sent for it, and the remembered colour stays
      // the one that the terminal really has.
      if (cell.mask != 0 && cell.foreground != foreground) {
        append_color(&text, true, cell.foreground, colors);
        foreground = cell.foreground;
      }
      text += symbol_text(cell.mask);
    }
  }
  // Without this, text written later would take on the last cell's colours.
  text += "\x1b[0m";
  return text;
}

// With no columns or rows no cell counts as inside, so the empty list is never indexed.
std::string black_area_text(int area_columns, int area_rows, PictureColors colors) {
  return symbol_picture_text({}, 0, 0, area_columns, area_rows, colors);
}
