/*
 * Checks how read_settings turns an environment array into a Settings value and error text, then
 * holds the kSettings table against that reader, the help text, the manual and the README. read()
 * builds the array; the table tests make an assignment with setting_with_value and bring the
 * choice that was read back to a number with choice_number. The manual and README come from
 * TAVIK_SOURCE_DIR, so the source tree must be present when the tests run.
 */
#include "host/settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <vector>

#include "help.h"

namespace {

Settings read(std::vector<const char*> environment, std::string* errors) {
  // The null pointer ends the array, as in environ. The entries point into the caller's strings,
  // which must live until the call returns.
  environment.push_back(nullptr);
  return read_settings(environment.data(), errors);
}

TEST(Settings, ReadFromTheEnvironment) {
  std::string errors;
  const Settings s = read({"HOME=/root", "TAVIK_DISPLAY=none", "TAVIK_AUDIO=none",
                           "TAVIK_SNAPSHOT=out.png", "TAVIK_TERMINAL=kitty", "TAVIK_GIF89A=show"},
                          &errors);
  EXPECT_EQ(s.display, DisplayChoice::kNone);
  EXPECT_EQ(s.audio, AudioChoice::kNone);
  EXPECT_EQ(s.snapshot_path, "out.png");
  EXPECT_EQ(s.terminal, TerminalChoice::kKitty);
  EXPECT_EQ(s.gif89a, Gif89aChoice::kShow);
  EXPECT_EQ(errors, "");
}

TEST(Settings, UnknownValuesAreReportedAndAutoIsUsed) {
  std::string errors;
  const Settings s =
      read({"TAVIK_DISPLAY=screen", "TAVIK_TERMINAL=vt52", "TAVIK_DISPLAYX=none"}, &errors);
  // TAVIK_DISPLAYX merely begins with a setting's name, so its none must not reach the display.
  EXPECT_EQ(s.display, DisplayChoice::kAuto);
  EXPECT_EQ(s.terminal, TerminalChoice::kAuto);
  EXPECT_NE(errors.find("TAVIK_DISPLAY=screen"), std::string::npos) << errors;
  EXPECT_NE(errors.find("TAVIK_TERMINAL=vt52"), std::string::npos) << errors;
}

TEST(Settings, Gif89aIsRefusedUnlessShowIsAskedFor) {
  std::string errors;
  EXPECT_EQ(read({"TAVIK_GIF89A=refuse"}, &errors).gif89a, Gif89aChoice::kRefuse);
  EXPECT_EQ(read({}, &errors).gif89a, Gif89aChoice::kRefuse);
  EXPECT_EQ(errors, "");
  EXPECT_EQ(read({"TAVIK_GIF89A=SHOW"}, &errors).gif89a, Gif89aChoice::kRefuse);
  // The earlier reads left errors empty, so the exact text is this read's alone. Values are
  // matched by case: SHOW is not show.
  EXPECT_EQ(errors, "tavik: TAVIK_GIF89A=SHOW is not one of refuse, show; using refuse\n");
}

// The choice that a read gives the setting, as its number in the setting's list of values.
std::size_t choice_number(const Settings& s, Setting setting) {
  switch (setting) {
    case Setting::kDisplay:
      return static_cast<std::size_t>(s.display);
    case Setting::kTerminal:
      return static_cast<std::size_t>(s.terminal);
    case Setting::kAudio:
      return static_cast<std::size_t>(s.audio);
    case Setting::kGif89a:
      return static_cast<std::size_t>(s.gif89a);
    case Setting::kSnapshotShape:
      return static_cast<std::size_t>(s.snapshot_shape);
    // The snapshot is a path and has no numbered choice; SIZE_MAX equals no place in a list of
    // values.
    case Setting::kSnapshot:
      break;
  }
  return SIZE_MAX;
}

TEST(SettingsTable, EveryValueReadsAsTheChoiceOfItsPlace) {
  for (std::size_t i = 0; i < kSettings.size(); ++i) {
    const SettingEntry& entry = kSettings[i];
    // The table must stand in the order of the enumeration, so that a Setting's number is its
    // index.
    EXPECT_EQ(static_cast<std::size_t>(entry.setting), i) << entry.name;
    for (std::size_t value = 0; value < entry.values.size(); ++value) {
      std::string errors;
      const std::string assignment = setting_with_value(entry.setting, value);
      EXPECT_EQ(choice_number(read({assignment.c_str()}, &errors), entry.setting), value)
          << assignment;
      EXPECT_EQ(errors, "") << assignment;
    }
  }
  std::string errors;
  const std::string path = std::string(setting_name(Setting::kSnapshot)) + "=a/b.png";
  EXPECT_EQ(read({path.c_str()}, &errors).snapshot_path, "a/b.png");
}

TEST(SettingsTable, HelpListsEverySettingWithItsValues) {
  const std::string help = help_text();
  for (const SettingEntry& entry : kSettings) {
    // The newline, the indent and the space after the name keep a name from matching inside a
    // longer one.
    const std::size_t at = help.find("\n  " + std::string(entry.name) + " ");
    ASSERT_NE(at, std::string::npos) << entry.name << " is not in:\n" << help;
    // With the newline at 10 and the next at 50, this takes the 39 characters from 11 to 49.
    const std::string line = help.substr(at + 1, help.find('\n', at + 1) - at - 1);
    for (const char* value : entry.values) {
      EXPECT_NE(line.find(value), std::string::npos) << entry.name << ": " << line;
    }
  }
}

std::string source_file(const char* path) {
  // A file that cannot be opened gives an empty string, which is why the manual is checked for
  // being empty.
  std::ifstream file(std::string(TAVIK_SOURCE_DIR) + "/" + path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(SettingsTable, TheManualNamesExactlyTheSettingsAndTheReadmeEachOfThem) {
  std::set<std::string> table;
  for (const SettingEntry& entry : kSettings) table.insert(entry.name);
  const std::string manual = source_file("docs/tavik.1");
  ASSERT_FALSE(manual.empty());
  std::set<std::string> named;
  // The last character may not be an underscore, so TAVIK_ alone is no name.
  const std::regex variable("TAVIK_[A-Z0-9_]*[A-Z0-9]");
  for (auto it = std::sregex_iterator(manual.begin(), manual.end(), variable);
       it != std::sregex_iterator(); ++it) {
    named.insert(it->str());
  }
  EXPECT_EQ(named, table);
  const std::string readme = source_file("README.md");
  for (const std::string& name : table) {
    // This goes one way only: the README may name other variables too.
    EXPECT_NE(readme.find("`" + name + "`"), std::string::npos) << name << " is not in the README";
  }
}

}  // namespace
