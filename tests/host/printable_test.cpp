/*
 * Checks how a file name is made fit to show on a terminal and to paste into a shell command, by
 * comparing whole output strings from tables of names.
 */
#include "host/printable.h"

#include <gtest/gtest.h>

namespace {

struct NameCase {
  const char* what;
  std::string name;
  std::string shown;
};

TEST(PrintableName, EscapesControlCharactersOnly) {
  // The literals are split after \x9b because a hex escape takes every hex digit that follows, so
  // "31" would join it. The name with a NUL is given its length, or the string would end at the
  // NUL.
  const NameCase cases[] = {
      {"plain", "picture.gif", "picture.gif"},
      {"UTF-8 stays", "caf\xc3\xa9-\xe6\x97\xa5.gif", "caf\xc3\xa9-\xe6\x97\xa5.gif"},
      {"escape and bell of an OSC 52", "\x1b]52;c;eA==\x07x.gif", "\\x1b]52;c;eA==\\x07x.gif"},
      {"line feed, tab, delete", "a\nb\tc\x7f", "a\\x0ab\\x09c\\x7f"},
      {"C1 CSI as UTF-8",
       "a\xc2\x9b"
       "31mb",
       "a\\xc2\\x9b31mb"},
      {"C1 byte in a name that is not UTF-8",
       "a\x9b"
       "31m\xff",
       "a\\x9b31m\xff"},
      {"Latin-1 letters above C1 stay", "\xe9t\xe9", "\xe9t\xe9"},
      {"an escape-like backslash is doubled", "a\\x1b", "a\\\\x1b"},
      {"so is any other, so that no two names show alike", "a\\b", "a\\\\b"},
      {"NUL inside", std::string("a\0b", 3), "a\\x00b"},
  };
  for (const NameCase& c : cases) EXPECT_EQ(printable(c.name), c.shown) << c.what;
}

TEST(ShellWord, IsTakenLiterallyByAShell) {
  // A quote inside the name becomes '\'': close the word, an escaped quote, open it again.
  const NameCase cases[] = {
      {"plain", "new.gif", "'new.gif'"},
      {"a quote cannot end the word", "x'; rm -rf ~; '.gif", "'x'\\''; rm -rf ~; '\\''.gif'"},
      {"a leading dash is no option", "-rf.gif", "'./-rf.gif'"},
  };
  for (const NameCase& c : cases) EXPECT_EQ(shell_word(c.name), c.shown) << c.what;
}

}  // namespace
