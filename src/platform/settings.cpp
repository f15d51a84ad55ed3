/*
 * Turns the TAVIK_ variables of an environment list into a Settings value. Each variable is looked
 * up by itself and compared with its allowed words; a word that is not allowed leaves the field at
 * its default and adds one line to the caller's error text. The function leaves the global
 * settings alone, so the caller has to store the result.
 */
#include "platform/settings.h"

#include <cstring>
#include <string_view>

Settings settings;
const char* const* settings_environment = nullptr;

// The first entry with this name wins. The result points into envp itself, and null means unset,
// which differs from an empty value.
const char* lookup(const char* const* envp, std::string_view name) {
  // A value may be empty: "NAME=".
  for (const char* const* entry = envp; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    // The size test comes first so that text[name.size()] exists. In "TAVIK_AUDIO=none" the name
    // takes 11 characters, '=' is at index 11 and the value starts at 12.
    if (text.size() > name.size() && text.substr(0, name.size()) == name &&
        text[name.size()] == '=') {
      return *entry + name.size() + 1;
    }
  }
  return nullptr;
}

namespace {

void complain(std::string* errors, const char* name, const char* value, const char* allowed) {
  *errors += "tavik: ";
  *errors += name;
  *errors += "=";
  *errors += value;
  *errors += " is not one of ";
  *errors += allowed;
  *errors += "; using auto\n";
}

}  // namespace

Settings read_settings(const char* const* envp, std::string* errors) {
  Settings result;
  if (const char* display = lookup(envp, "TAVIK_DISPLAY")) {
    const std::string_view value(display);
    if (value == "auto" || value.empty()) {
      result.display = DisplayChoice::kAuto;
    } else if (value == "window") {
      result.display = DisplayChoice::kWindow;
    } else if (value == "terminal") {
      result.display = DisplayChoice::kTerminal;
    } else if (value == "none") {
      result.display = DisplayChoice::kNone;
    } else {
      complain(errors, "TAVIK_DISPLAY", display, "auto, window, terminal, none");
    }
  }
  if (const char* audio = lookup(envp, "TAVIK_AUDIO")) {
    const std::string_view value(audio);
    if (value == "none") {
      // An empty value counts as "auto" and draws no complaint.
      result.audio = AudioChoice::kNone;
    } else if (value != "auto" && !value.empty()) {
      complain(errors, "TAVIK_AUDIO", audio, "auto, none");
    }
  }
  if (const char* terminal = lookup(envp, "TAVIK_TERMINAL")) {
    const std::string_view value(terminal);
    if (value == "sixel") {
      result.terminal = TerminalChoice::kSixel;
    } else if (value == "kitty") {
      result.terminal = TerminalChoice::kKitty;
    } else if (value == "iterm") {
      result.terminal = TerminalChoice::kIterm;
    } else if (value == "symbols") {
      result.terminal = TerminalChoice::kSymbols;
    } else if (value != "auto" && !value.empty()) {
      complain(errors, "TAVIK_TERMINAL", terminal, "auto, sixel, kitty, iterm, symbols");
    }
  }
  // Any path is taken unchecked; an empty one means no snapshot, as write_snapshot_if_asked tests
  // for that.
  if (const char* snapshot = lookup(envp, "TAVIK_SNAPSHOT")) result.snapshot_path = snapshot;
  return result;
}
