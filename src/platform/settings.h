// The settings that come from the environment; the command line stays the program's own.
#pragma once

#include <string>

enum class DisplayChoice { kAuto, kWindow, kTerminal, kNone };
enum class AudioChoice { kAuto, kNone };

struct Settings {
  DisplayChoice display = DisplayChoice::kAuto;
  AudioChoice audio = AudioChoice::kAuto;
  std::string snapshot_path;  // empty: no snapshot
};

extern Settings settings;

// Reads TAVIK_* from envp (a null-terminated "NAME=value" list). An unknown value keeps the
// default and adds a line to *errors.
Settings read_settings(const char* const* envp, std::string* errors);
