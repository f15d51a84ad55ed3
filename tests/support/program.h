// Puts the whole program back to its start state over the recording front end, and runs it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "machine/videomemory.h"

void reset_program();

// Runs the program's main with these arguments after the program name.
void run_tavik(const std::vector<std::string>& arguments);

// Walks the file as the viewing does after its open, GIF89a shown or refused, with a key at
// key_ms of the recording front end's clock (kNoScheduledKey: none) to end an endless
// animation; returns video memory as the walk left it.
VideoMemory video_memory_after(const std::vector<uint8_t>& bytes, uint8_t vmode, bool gif89a_shown,
                               int64_t key_ms);

// A file the program can open by name, held in memory; fail_at_byte injects a read error.
void add_file(const std::string& name, const std::vector<uint8_t>& bytes,
              std::size_t fail_at_byte = static_cast<std::size_t>(-1));
