/*
 * Checks the scanner that splits terminal input into answers, keys and the Escape key. An
 * InputScanner carries an unfinished sequence from one scan_input to the next, while a
 * ScannedInput gathers the results of all calls made with it. Time reaches the scanner through two
 * further calls: scan_input_pause after a read that nothing followed at once, and scan_input_stall
 * to give up a sequence that does not go on.
 */
#include "host/terminalinput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Scans the chunks one after another, with a pause after each when paused is set.
ScannedInput scan_all(const std::vector<std::string>& chunks, bool paused) {
  // One scanner serves all the chunks; a new one for each would lose a sequence cut between two.
  InputScanner scanner;
  ScannedInput scanned;
  for (const std::string& chunk : chunks) {
    scan_input(&scanner, chunk, &scanned);
    if (paused) scan_input_pause(&scanner, &scanned);
  }
  return scanned;
}

TEST(TerminalInputScanner, AnyCutOfAnswersAndKeysGivesTheSameAnswersAndKeys) {
  const std::string stream =
      "a\x1b_Gi=31;OK\x1b\\\x1b[6;18;9t\x1b[A\x1b[?2;0;480;312S\x1bOPq\x1b[?63;1;4c\x1b[15~z";
  const std::vector<std::string> answers = {"\x1b_Gi=31;OK\x1b\\", "\x1b[6;18;9t",
                                            "\x1b[?2;0;480;312S", "\x1b[?63;1;4c"};
  // The cut runs from 0 to the full length, so the first and last rounds also scan an empty chunk.
  for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
    // No pause here: one after a cut just behind an ESC would make that ESC the Escape key.
    const ScannedInput scanned = scan_all({stream.substr(0, cut), stream.substr(cut)}, false);
    EXPECT_EQ(scanned.answers, answers) << cut;
    EXPECT_EQ(scanned.keys, "a\x1b[A\x1bOPq\x1b[15~z") << cut;
    EXPECT_FALSE(scanned.escape_key) << cut;
  }
}

struct EscapeCase {
  const char* what;
  std::vector<std::string> chunks;  // a pause after each
  // The Escape key is told by this flag alone; its ESC byte does not appear in keys.
  bool escape_key;
  std::string keys;
  std::size_t answers;
};

TEST(TerminalInputScanner, TheEscapeKeyIsAnEscapeThatNothingFollowsAtOnce) {
  const EscapeCase cases[] = {
      {"Escape alone", {"\x1b"}, true, "", 0},
      {"Escape, then a letter later", {"\x1b", "q"}, true, "q", 0},
      {"Escape and a letter together (Alt)", {"\x1bq"}, true, "q", 0},
      {"Escape twice", {"\x1b\x1b"}, true, "", 0},
      {"Escape before an arrow key", {"\x1b\x1b[A"}, true, "\x1b[A", 0},
      {"Escape, then a late answer", {"\x1b", "\x1b[?62;4c"}, true, "", 1},
      {"Escape inside a string that never ends", {"\x1b_Gi=31;OK", "\x1b", "q"}, true, "q", 0},
      {"an answer with a pause inside", {"\x1b[?62;", "4c"}, false, "", 1},
  };
  for (const EscapeCase& c : cases) {
    // A pause settles a waiting ESC but leaves a control sequence open, so "\x1b[?62;" and "4c"
    // still join into one answer.
    const ScannedInput scanned = scan_all(c.chunks, true);
    EXPECT_EQ(scanned.escape_key, c.escape_key) << c.what;
    EXPECT_EQ(scanned.keys, c.keys) << c.what;
    EXPECT_EQ(scanned.answers.size(), c.answers) << c.what;
  }
}

// An answer that stops halfway and stalls: dropped, so that the key after it counts; the
// answer's bytes never become keys. An ESC alone, even inside a string, is the Escape key.
TEST(TerminalInputScanner, AStalledSequenceIsDroppedAndTheNextKeyCounts) {
  const struct {
    const char* what;
    std::string begun;
    bool escape_key;
  } cases[] = {
      {"a kitty answer, a key typed into it", "\x1b_Gi=31;Oq", false},
      {"a control sequence", "\x1b[?62;4", false},
      {"an escape inside a string", "\x1b_Gi=31;OK\x1b", true},
      {"an ESC alone", "\x1b", true},
  };
  for (const auto& c : cases) {
    InputScanner scanner;
    ScannedInput scanned;
    scan_input(&scanner, c.begun, &scanned);
    EXPECT_TRUE(scan_input_in_sequence(scanner)) << c.what;
    // The stall drops what was held. In the first case the q typed into the string goes with it,
    // so keys ends with one q and not two.
    scan_input_stall(&scanner, &scanned);
    EXPECT_FALSE(scan_input_in_sequence(scanner)) << c.what;
    scan_input(&scanner, "q", &scanned);
    EXPECT_EQ(scanned.keys, "q") << c.what;
    EXPECT_TRUE(scanned.answers.empty()) << c.what;
    EXPECT_EQ(scanned.escape_key, c.escape_key) << c.what;
  }
}

TEST(TerminalInputScanner, HostileAnswersAreNeitherKeysNorKeptWhole) {
  // Longer than kMostAnswerBytes, so it is not kept, but it is still followed to its final c; the
  // q behind it then counts as a key.
  const std::string megabyte_answer = "\x1b[?" + std::string(1 << 20, '1') + "c";
  const std::string megabyte_string = "\x1b_G" + std::string(1 << 20, 'A') + "\x1b\\";
  // Neither the inner sequences nor the BEL end a string begun with ESC _; the ESC backslash does.
  const std::string laden = "\x1b_Gi=31;\x1b[2J\x1b]52;c;eA==\x07OK\x1b[A\x1b\\";
  struct HostileCase {
    const char* what;
    std::string bytes;
    std::size_t answers;
  };
  const HostileCase cases[] = {
      {"a megabyte control sequence", megabyte_answer + "q", 0},
      {"a megabyte string", megabyte_string + "q", 0},
      {"a string laden with escape sequences", laden + "q", 1},
      {"a string that never ends", "\x1b_G" + std::string(1 << 20, 'q'), 0},
      {"a control sequence that never ends", "\x1b[" + std::string(1 << 20, ';'), 0},
  };
  for (const HostileCase& c : cases) {
    InputScanner scanner;
    ScannedInput scanned;
    scan_input(&scanner, c.bytes, &scanned);
    EXPECT_EQ(scanned.answers.size(), c.answers) << c.what;
    for (const std::string& answer : scanned.answers) {
      EXPECT_LE(answer.size(), kMostAnswerBytes) << c.what;
    }
    // The capacity is checked because it shows the memory held; the factor of 2 leaves room for a
    // string that grows by doubling.
    EXPECT_LE(scanner.sequence.capacity(), 2 * kMostAnswerBytes) << c.what;
    EXPECT_FALSE(scanned.escape_key) << c.what;
    // The two cases that never end give no keys, however many q's the string holds.
    EXPECT_TRUE(scanned.keys.empty() || scanned.keys == "q") << c.what;
  }
  // The escape-laden string is one answer, whole, with its sequences inside.
  InputScanner scanner;
  ScannedInput scanned;
  scan_input(&scanner, laden, &scanned);
  EXPECT_EQ(scanned.answers, std::vector<std::string>{laden});
}

}  // namespace
