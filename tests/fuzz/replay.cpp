// Runs the fuzz target's viewing once over each file named (or each file in a folder named)
// and reports the slowest, with its time per input byte.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

// The definition is in fuzz_walk.cpp, so this program runs the very code that libFuzzer calls,
// with no fuzzing engine. It aborts when a check fails, which ends the replay at that file, before
// the report is printed.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
  std::vector<std::filesystem::path> files;
  for (int i = 1; i < argc; ++i) {
    if (std::filesystem::is_directory(argv[i])) {
      for (const auto& entry : std::filesystem::directory_iterator(argv[i])) {
        // Folders inside the folder are not entered.
        if (entry.is_regular_file()) files.push_back(entry.path());
      }
    } else {
      // A path that cannot be opened reads as no bytes, and the target returns at once on an empty
      // input.
      files.push_back(argv[i]);
    }
  }
  double slowest_s = 0;
  std::size_t slowest_size = 0;
  std::filesystem::path slowest;
  for (const auto& path : files) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    // The clock starts after the file is read, so disk time is not counted.
    const auto start = std::chrono::steady_clock::now();
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (seconds > slowest_s) {
      slowest_s = seconds;
      slowest_size = bytes.size();
      slowest = path;
    }
  }
  std::printf("%zu inputs; slowest %.4f s for %zu bytes (%.2f us per byte): %s\n", files.size(),
              slowest_s, slowest_size,
              slowest_size ? 1e6 * slowest_s / static_cast<double>(slowest_size) : 0.0,
              slowest.filename().c_str());
  return 0;
}
