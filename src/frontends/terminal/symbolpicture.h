// The graphics screen as coloured text: each cell a block or sextant symbol in two of the 16
// display colours, the symbol and the two chosen to show the cell's pixels best, so that no
// colour but the display's own is ever sent. Sextants go only to terminals that draw them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/presentation.h"

enum class PictureColors { kTrueColor, k256, k16 };

// The symbols a terminal is sent: the blank, the halves and quadrants (U+2580 to U+259F), which
// every terminal's fonts have, and the sextants (U+1FB00 to U+1FB3B), which only terminals that
// draw them themselves show as shapes, for most fonts have none. The blank alone, a colour a
// cell, goes where only ASCII shows: GNU screen started outside a UTF-8 locale drops the rest.
enum class SymbolSet { kQuadrants, kSextants, kBlanks };

// Each cell's pixels, as the symbols see them: two columns of six rows, so that both the
// sextants (two by three) and the quadrants and halves (two by two) are whole sets of them. Bit
// row * 2 + column is set where the symbol shows its foreground.
inline constexpr int kSymbolGridColumns = 2;
inline constexpr int kSymbolGridRows = 6;
using SymbolMask = uint16_t;

struct SymbolCell {
  SymbolMask mask;  // which parts show the foreground; 0 is a blank in the background
  uint8_t foreground, background;  // display colours
};

// The symbol that shows mask, as UTF-8: a blank, a block element or a sextant.
std::string_view symbol_text(SymbolMask mask);
// Every mask that some symbol of the set shows.
const std::vector<SymbolMask>& symbol_masks(SymbolSet set);

// How many cells the picture takes in an area of area_columns by area_rows cells of
// cell_width_px by cell_height_px: the most that keep the 4:3 shape within kSymbolShapeTolerance
// (a cell more or less in either direction can be far more than that in a narrow area), or the
// shape nearest to it where no size within the area keeps it.
struct SymbolArea {
  int columns, rows;
};
inline constexpr double kSymbolShapeTolerance = 0.015;
SymbolArea symbol_area(int area_columns, int area_rows, int cell_width_px, int cell_height_px);

// The screen drawn into columns by rows cells, stretched over all of them, in symbols of set.
std::vector<SymbolCell> symbol_cells(const ScreenColors& screen, int columns, int rows,
                                     SymbolSet set);

// The colour of the 256 that each display colour is sent as: the nearest of the 240 that every
// such terminal sets alike (the first 16 are the terminal's own choice).
const std::array<uint8_t, kDisplayColorCount>& nearest_256();

// The text that draws an area of area_columns by area_rows cells from its top left corner: the
// cells (columns by rows of them) centred in it, black all around, each row placed with the
// cursor, in the colours that the terminal takes.
std::string symbol_picture_text(const std::vector<SymbolCell>& cells, int columns, int rows,
                                int area_columns, int area_rows, PictureColors colors);
// The same with no picture: every cell of the area black.
std::string black_area_text(int area_columns, int area_rows, PictureColors colors);
