// Puts the whole program back to its start state over the recording front end, and runs it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

void reset_program();

// Runs the program's main with these arguments after the program name.
void run_tavik(const std::vector<std::string>& arguments);

// A file the program can open by name, held in memory; fail_at_byte injects a read error.
void add_file(const std::string& name, const std::vector<uint8_t>& bytes,
              std::size_t fail_at_byte = static_cast<std::size_t>(-1));
