// A front end for tests: it logs what the services do, answers key waits from a script and
// leaves the terminal alone. Tests read the text screen and video memory directly.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

// Installs the recording front end with an empty log; console output then reaches the text
// screen model and not standard output, and beeps are silent.
void use_recording_front_end();

// One line per event: "mode 16", "clear 7", "cursor 5 1", "text <...>", "key", "beep 440".
extern std::vector<std::string> recorded_events;
// The keys that the next waits get, first first; 0 once it is empty.
extern std::deque<uint8_t> scripted_keys;

std::vector<std::string> recorded_events_starting(const std::string& prefix);
