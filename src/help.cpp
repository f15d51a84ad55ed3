/*
 * Answers --help and --version on standard output. It does so when the argument stands alone and
 * no file has that name; otherwise the caller gets false and nothing is printed. The help is fixed
 * text around one entry for each row of kSettings, which setting_help wraps into two columns.
 */
#include "help.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "host/settings.h"

namespace {

constexpr const char* kHelpStart =
    "Usage: tavik FILE [-c] [-w] [-h]\n"
    "Shows a GIF87a picture as a 640 by 200, 16-colour PC graphics display would.\n"
    "\n"
    "  -c  match colours to 122 two-pixel mixtures of the 16 display colours;\n"
    "      every picture pixel takes two screen pixels\n"
    "  -w  half width: every second column is left out\n"
    "  -h  half height: every second row is left out\n"
    "The switches follow the file name, in any order and either case. The file name -\n"
    "reads the picture from standard input (unless a file has that name).\n"
    "\n"
    "Settings, from the environment:\n";
constexpr const char* kHelpEnd =
    "\nThe manual: man tavik (in the source tree: man -l docs/tavik.1).\n";

constexpr std::size_t kHelpColumns = 80;
constexpr std::size_t kDescriptionColumn = 24;

// "auto, on or none: " for a setting's values; nothing for a path.
std::string values_text(const SettingEntry& entry) {
  std::string text;
  for (std::size_t i = 0; i < entry.values.size(); ++i) {
    // The last value follows " or ", those between follow a comma: a and b give "a or b: ".
    if (i > 0) text += i + 1 == entry.values.size() ? " or " : ", ";
    text += entry.values[i];
  }
  return text.empty() ? text : text + ": ";
}

// One setting: its name, then what it takes and does, wrapped under the description column.
std::string setting_help(const SettingEntry& entry) {
  std::string line = "  " + std::string(entry.name);
  // Pads to column 24, but resize also cuts: a name has 22 characters at most after the two-space
  // indent.
  line.resize(kDescriptionColumn, ' ');
  std::string text;
  const std::string words = values_text(entry) + entry.help;
  std::size_t start = 0;
  while (start < words.size()) {
    std::size_t end = words.find(' ', start);
    if (end == std::string::npos) end = words.size();
    const std::string word = words.substr(start, end - start);
    // The 1 is the space before the word: at 74 columns a word of 5 still fits, one of 6 wraps. A
    // line that holds no word yet takes any word, however long, so no blank line comes out.
    if (line.size() > kDescriptionColumn && line.size() + 1 + word.size() > kHelpColumns) {
      text += line + "\n";
      line.assign(kDescriptionColumn, ' ');
    }
    if (line.size() > kDescriptionColumn) line += ' ';
    line += word;
    start = end + 1;
  }
  return text + line + "\n";
}

bool file_exists(const char* name) {
  struct stat status {};
  // lstat does not follow links, so even a dangling link called --help counts as a file.
  return ::lstat(name, &status) == 0;
}

}  // namespace

std::string help_text() {
  std::string text = kHelpStart;
  for (const SettingEntry& entry : kSettings) text += setting_help(entry);
  return text + kHelpEnd;
}

bool answer_help_or_version(int argc, const char* const* argv) {
  if (argc != 2 || file_exists(argv[1])) return false;
  if (std::strcmp(argv[1], "--help") == 0) {
    std::fputs(help_text().c_str(), stdout);
  } else if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("tavik %s\n", TAVIK_VERSION);
  } else {
    return false;
  }
  return true;
}
