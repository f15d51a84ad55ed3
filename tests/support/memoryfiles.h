// Files held in memory under a name, for tests, benchmarks and fuzzing, put in place of the
// system's files: opening such a name reads these bytes; any other name opens a real file.
#pragma once

#include <cstddef>
#include <cstdint>

// Reads fail once they reach fail_at_byte (kNeverFails for none). Adding one puts the memory
// files in place of the system's.
inline constexpr std::size_t kNeverFails = static_cast<std::size_t>(-1);
void add_memory_file(const char* name, const uint8_t* data, std::size_t size,
                     std::size_t fail_at_byte = kNeverFails);

// How many files are open now, memory or real, to check that every path closes what it opened.
int open_file_count();

// Puts the memory files in place of the system's, with none held and none open.
void reset_files();
