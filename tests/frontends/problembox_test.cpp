/*
 * Checks how problems_box_text turns lines of problems into the text of a box. The first test cuts
 * the result back into rows, measures each against kBoxTextColumns and joins them again to show
 * what wrapping took away. The second looks for phrases in the text, where advice to run with a
 * setting must give way to the desktop's "Open with".
 */
#include "frontends/problembox.h"

#include <gtest/gtest.h>

#include <sstream>

#include "host/settings.h"

namespace {

std::vector<std::string> rows_of(const std::string& text) {
  std::vector<std::string> rows;
  std::istringstream in(text);
  for (std::string row; std::getline(in, row);) rows.push_back(row);
  return rows;
}

// The rows put together again: a row that ended at a space lost it.
std::string rejoined(const std::vector<std::string>& rows, const std::string& line) {
  std::string joined;
  for (const std::string& row : rows) {
    // The length joined so far is also the next row's place in the line. For "a b" cut into "a"
    // and "b", position 1 holds a space, so it is put back; after a slash or hyphen nothing is.
    if (!joined.empty() && line.compare(joined.size(), 1, " ") == 0) joined += ' ';
    joined += row;
  }
  return joined;
}

TEST(ProblemsBoxText, WrapsEveryLineWithinItsColumnsLosingOnlyTheSpacesBroken) {
  const std::string path = "/home/someone/" + std::string(40, 'p') + "/" + std::string(40, 'q') +
                           "/holiday-pictures/a.gif";
  const std::vector<std::string> lines = {
      "tavik: " + path + ": the file ends in image 1, before its trailer",
      "tavik: " + std::string(200, 'x'),  // no space, slash or hyphen at all
      "short",
  };
  for (const std::string& line : lines) {
    const std::vector<std::string> rows = rows_of(problems_box_text({line}));
    for (const std::string& row : rows) EXPECT_LE(row.size(), kBoxTextColumns) << row;
    EXPECT_EQ(rejoined(rows, line), line);
  }
  const std::vector<std::string> rows = rows_of(problems_box_text(lines));
  EXPECT_EQ(rows.back(), "short") << "each line starts a row of its own";
  // Rows of a line with spaces, slashes and hyphens end at one of them, never inside a word.
  const std::vector<std::string> path_rows = rows_of(problems_box_text({lines[0]}));
  std::size_t at = 0;
  for (std::size_t i = 0; i + 1 < path_rows.size(); ++i) {
    // Now the offset of the first character after this row; a space there was dropped by the break
    // and is stepped over below.
    at += path_rows[i].size();
    const char last = path_rows[i].back();
    EXPECT_TRUE(last == '/' || last == '-' || lines[0][at] == ' ') << path_rows[i];
    if (lines[0][at] == ' ') ++at;
  }
}

TEST(ProblemsBoxText, AdviceToRunWithTheGif89aSettingBecomesTheDesktopsOpenWith) {
  const std::string setting = setting_with(Setting::kGif89a, Gif89aChoice::kShow);
  const std::string line =
      "tavik: a.gif: a GIF89a file; Tavik shows GIF87a files. To show it, run it with " + setting +
      ", or write a GIF87a copy: (set -C; convert a.gif GIF87:- >b.gif)";
  std::string text = problems_box_text({line});
  // A phrase may be broken across rows, so line feeds become spaces before the searches.
  for (std::size_t at; (at = text.find('\n')) != std::string::npos;) text[at] = ' ';
  EXPECT_EQ(text.find(setting), std::string::npos) << text;
  EXPECT_EQ(text.find("convert"), std::string::npos) << text;
  EXPECT_NE(text.find("\"Open with\""), std::string::npos) << text;
  EXPECT_EQ(text.rfind("tavik: a.gif: a GIF89a file; Tavik shows GIF87a files. ", 0), 0u) << text;
  EXPECT_EQ(problems_box_text({"tavik: a.gif: not a GIF file"}), "tavik: a.gif: not a GIF file");
}

}  // namespace
