// Writes the fuzz target's seed corpus: the well-formed and the hostile test files, each
// behind a first byte that chooses the switches, taken in turn, and shows GIF89a files; the
// GIF89a files once more refused.
// A seed is named .seed, not .gif: its first byte is that switch byte, not a GIF signature.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/hostilefiles.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::filesystem::path folder(argv[1]);
  std::filesystem::create_directories(folder);
  std::vector<HostileFile> files = valid_files();
  for (HostileFile& file : hostile_files()) files.push_back(std::move(file));
  for (HostileFile& file : gif89a_files()) files.push_back(std::move(file));
  int turn = 0;
  const auto write = [&folder, &turn](const HostileFile& file, const std::string& name,
                                      bool shown) {
    std::ofstream out(folder / (name + ".seed"), std::ios::binary);
    out.put(static_cast<char>(turn++ % 8 | (shown ? 0x08 : 0)));
    out.write(reinterpret_cast<const char*>(file.bytes.data()),
              static_cast<std::streamsize>(file.bytes.size()));
  };
  for (const HostileFile& file : files) {
    if (file.bytes.size() > 65535) continue;  // beyond the fuzzer's input size
    // Bit 3 shows GIF89a, for the GIF89a files; refused, they get the hint's walk of the file.
    write(file, file.name, file.gif89a);
    if (file.gif89a) write(file, file.name + "-refused", false);
  }
  return 0;
}
