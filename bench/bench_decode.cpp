// Decoding throughput, side by side in one run: Tavik's whole walk (byte reader, descriptors,
// LZW, placement and frame buffer) with no switches and with -c, giflib's DGifSlurp and
// stb_image's stbi_load_from_memory, each on every corpus file held in memory. Prints decoded
// picture pixels per second and, at the end, a table with the ratio Tavik / giflib and how much
// of each file the screen shows; then the ratios on the kinds of file that have targets, beside
// the fastest decoder's and the targets, met or not; then the time per input byte of the costliest
// input, the longest strings of the table over and over.
//
// usage: tavik_bench CORPUS_FOLDER [benchmark options]
#include <benchmark/benchmark.h>
#include <gif_lib.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "color/colormap.h"
#include "gif/bytereader.h"
#include "gif/viewing.h"
#include "longest_strings.h"
#include "lzw/pathchoice.h"
#include "platform/files.h"
#include "support/memoryfiles.h"
#include "support/recording.h"
#include "viewer/walker.h"

namespace {

struct CorpusFile {
  std::string name;
  std::vector<uint8_t> bytes;
  uint64_t pixels = 0;  // of all its images
  uint16_t screen_width = 0;
};

// How much of a file the 640 columns of the screen show: a picture wider than 640 columns (320
// with -c, where each column takes two) is decoded whole but placed only where it is seen.
const char* drawn(const CorpusFile& file) {
  if (file.screen_width > 640) return "part";
  if (file.screen_width > 320) return "whole; part with -c";
  return "whole";
}

// The registered benchmarks hold pointers to the elements of this vector and of worst_cases, so
// both must be complete before the first registration and stay unchanged until the runs end.
std::vector<CorpusFile> corpus;

// The kinds of file that people view most, each with the ratio over giflib that the fastest
// GIF decoder known to us reached on a file of that kind (decoding every frame to one byte a
// pixel, drawing nothing), and the ratios Tavik / giflib that are the targets: that one times
// 1.2, and with -c times 1.0.
struct Target {
  const char* file;
  const char* kind;
  double fastest;
  double ratio;
  double colours_ratio;
};
constexpr Target kTargets[] = {
    {"photo-64x64", "64 by 64 photograph, 256 colours", 2.51, 3.0, 2.5},
    {"photo-320x200", "320 by 200 photograph, 256 colours", 4.75, 5.7, 4.75},
    {"dither16-640x200", "640 by 200, 16 colours, dithered", 15.3, 18.4, 15.3},
    {"flat2-640x200", "640 by 200, 2 colours, flat", 27.0, 32.4, 27.0},
    {"flat16-640x200", "640 by 200, 16 colours, flat", 19.7, 23.6, 19.7},
    {"photo-640x200", "640 by 200, 256-colour plasma", 3.25, 3.9, 3.25},
    {"plasma64-640x200", "640 by 200, 64-colour plasma", 4.97, 6.0, 5.0},
    {"four-images-640x200", "640 by 200, four images with local maps", 6.12, 7.3, 6.1},
    {"logo16-640x480", "640 by 480, logo on white, 16 colours", 19.4, 23.3, 19.4},
    {"texture16-640x480", "640 by 480, 16-colour texture", 5.81, 7.0, 5.8},
    {"photo-640x480", "640 by 480, 256-colour picture", 4.82, 5.8, 4.8},
    {"screen256-800x600", "800 by 600 screen, 256 colours", 13.3, 16.0, 13.3},
    {"picture64-800x600", "800 by 600 picture, 64 colours", 5.66, 6.8, 5.7},
};
std::vector<CorpusFile> worst_cases;
// 7,200 codes of 12 bits are 10,800 bytes. They stand for 7,200 * 4,091 = 29,455,200 pixels, and
// the codes that build the table for 8,370,186 more; together they still fit the 640-column image
// of 41,942,400 pixels.
constexpr int kWorstCaseRepeats = 7200;  // about 11 KB of codes

struct MemoryReader {
  const std::vector<uint8_t>* bytes;
  std::size_t position;
};

// giflib's input callback. It hands over what is left when less than wanted remains, and 0 at the
// end; giflib takes a short count as a read error, so a truncated file fails instead of running
// past the buffer.
int read_memory(GifFileType* gif, GifByteType* into, int wanted) {
  auto* reader = static_cast<MemoryReader*>(gif->UserData);
  // position never passes the size, because it grows only by what was taken, so this subtraction
  // cannot wrap.
  const std::size_t taken = std::min<std::size_t>(reader->bytes->size() - reader->position,
                                                  static_cast<std::size_t>(wanted));
  std::copy_n(reader->bytes->data() + reader->position, taken, into);
  reader->position += taken;
  return static_cast<int>(taken);
}

// Decodes with giflib; returns the pixels of all images, 0 on an error.
uint64_t giflib_slurp(const std::vector<uint8_t>& bytes) {
  // Lives on the stack and is reached through UserData, so it has to outlast the DGifCloseFile
  // call below.
  MemoryReader reader{&bytes, 0};
  int error = 0;
  GifFileType* gif = DGifOpen(&reader, read_memory, &error);
  if (gif == nullptr) return 0;
  uint64_t pixels = 0;
  if (DGifSlurp(gif) == GIF_OK) {
    for (int i = 0; i < gif->ImageCount; ++i) {
      // Widened before the multiplication, so that the product is computed in 64 bits.
      pixels +=
          uint64_t(gif->SavedImages[i].ImageDesc.Width) * gif->SavedImages[i].ImageDesc.Height;
    }
  }
  // Closing frees SavedImages, so the pixels are summed first; a failed slurp comes through here
  // too and returns 0.
  DGifCloseFile(gif, &error);
  return pixels;
}

// One complete viewing, the unit that BM_Tavik and BM_WorstCase time. The option, the input state,
// the colour maps and the file handle are globals, so each is set anew before DisplayPictures
// runs. The file is opened by name, which works only after main has passed that name to
// add_memory_file.
void tavik_walk(const CorpusFile& file, uint8_t vmode) {
  VMode = vmode;
  Reset_Input();
  // Each walk matches its colour maps as a viewing of the file does, rather than finding the
  // previous walk's match of the same map.
  reset_color_maps();
  gif_file = file_open(file.name.c_str(), 0);
  // A walk of nothing would measure nothing.
  if (gif_file == kOpenFailed) std::abort();
  DisplayPictures(RGBColor);
  file_close(gif_file);
  // Emptied after every walk, so that one iteration's events are not carried into the next.
  recorded_events.clear();
}

// The library divides a kIsRate counter by the measured time, so the value handed over is the
// total for all iterations: 128,000 pixels over 50 iterations go in as 6,400,000.
void set_rate(benchmark::State& state, uint64_t pixels) {
  state.counters["pixels/s"] =
      benchmark::Counter(static_cast<double>(pixels) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}

void BM_Tavik(benchmark::State& state, const CorpusFile* file, uint8_t vmode) {
  for (auto _ : state) tavik_walk(*file, vmode);
  set_rate(state, file->pixels);
}

// Times the costliest input per byte of the file, not per pixel, under a counter name of its own.
// The run path switch is a global, so it is set on every call, as the library may call this
// several times to settle the iteration count, and put back to true for the benchmarks that
// follow.
void BM_WorstCase(benchmark::State& state, const CorpusFile* file, uint8_t vmode, bool runs) {
  run_path_enabled = runs;
  for (auto _ : state) tavik_walk(*file, vmode);
  run_path_enabled = true;
  state.counters["bytes/s"] = benchmark::Counter(
      static_cast<double>(file->bytes.size()) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
}

void BM_Giflib(benchmark::State& state, const CorpusFile* file) {
  // Without DoNotOptimize the unused result could let the compiler drop work that is meant to be
  // timed.
  for (auto _ : state) benchmark::DoNotOptimize(giflib_slurp(file->bytes));
  set_rate(state, file->pixels);
}

void BM_Stb(benchmark::State& state, const CorpusFile* file) {
  uint64_t pixels = 0;
  for (auto _ : state) {
    int width = 0, height = 0, channels = 0;
    stbi_uc* decoded = stbi_load_from_memory(
        file->bytes.data(), static_cast<int>(file->bytes.size()), &width, &height, &channels, 0);
    benchmark::DoNotOptimize(decoded);
    // Taken from stb_image's own width and height rather than from file->pixels, as a file of
    // several images would otherwise be credited with pixels that were never decoded.
    pixels = uint64_t(width) * height;  // stb_image gives the first image only
    stbi_image_free(decoded);
  }
  set_rate(state, pixels);
}

// Keeps the median of each benchmark's repetitions for the table.
class TableReporter : public benchmark::ConsoleReporter {
 public:
  // Each value overwrites the previous one of the same benchmark name. The library reports single
  // repetitions before their aggregates, so the median is what remains; without repetitions the
  // only run's rate stays. Mean, deviation and the other aggregates are skipped.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      // A benchmark sets one of these two counters, so a single map can hold both kinds of rate
      // without a clash.
      for (const char* counter : {"pixels/s", "bytes/s"}) {
        const auto rate = run.counters.find(counter);
        if (rate != run.counters.end()) rates[run.run_name.function_name] = rate->second.value;
      }
    }
  }
  std::map<std::string, double> rates;
};

void print_table(const std::map<std::string, double>& rates) {
  std::printf(
      "\n| File | drawn | Tavik (Mpx/s) | Tavik -c (Mpx/s) | giflib (Mpx/s) | stb_image (Mpx/s) | "
      "Tavik / giflib | Tavik -c / giflib |\n");
  std::printf("|---|---|---:|---:|---:|---:|---:|---:|\n");
  std::vector<double> ratios, colour_ratios;
  for (const CorpusFile& file : corpus) {
    auto get = [&](const std::string& kind) {
      const auto found = rates.find(kind + "/" + file.name);
      return found == rates.end() ? 0.0 : found->second / 1e6;
    };
    const double tavik = get("tavik"), giflib = get("giflib");
    const double ratio = giflib > 0 ? tavik / giflib : 0;
    const double colour_ratio = giflib > 0 ? get("tavik-c") / giflib : 0;
    ratios.push_back(ratio);
    colour_ratios.push_back(colour_ratio);
    std::printf("| %s | %s | %.1f | %.1f | %.1f | %.1f | %.2f | %.2f |\n", file.name.c_str(),
                drawn(file), tavik, get("tavik-c"), giflib, get("stb"), ratio, colour_ratio);
  }
  std::sort(ratios.begin(), ratios.end());
  std::sort(colour_ratios.begin(), colour_ratios.end());
  if (!ratios.empty()) {
    std::printf("\nTavik / giflib: median %.2f, lowest %.2f; with -c median %.2f, lowest %.2f\n",
                ratios[ratios.size() / 2], ratios.front(), colour_ratios[colour_ratios.size() / 2],
                colour_ratios.front());
  }
  std::printf(
      "\n| Kind of file | fastest / giflib | Tavik / giflib | target | met | Tavik -c / giflib | "
      "target | met |\n");
  std::printf("|---|---:|---:|---:|---|---:|---:|---|\n");
  int met = 0;
  for (const Target& target : kTargets) {
    const auto rate = [&](const std::string& kind) {
      const auto found = rates.find(kind + "/" + target.file);
      return found == rates.end() ? 0.0 : found->second;
    };
    const double giflib = rate("giflib");
    const double ratio = giflib > 0 ? rate("tavik") / giflib : 0;
    const double colour_ratio = giflib > 0 ? rate("tavik-c") / giflib : 0;
    const bool ratio_met = ratio >= target.ratio,
               colour_ratio_met = colour_ratio >= target.colours_ratio;
    met += ratio_met + colour_ratio_met;
    std::printf("| %s | %.2f | %.2f | %.2f | %s | %.2f | %.2f | %s |\n", target.kind,
                target.fastest, ratio, target.ratio, ratio_met ? "met" : "not met", colour_ratio,
                target.colours_ratio, colour_ratio_met ? "met" : "not met");
  }
  std::printf("\n%d of %zu targets met\n", met, 2 * std::size(kTargets));
  std::printf(
      "\n| Costliest input | bytes | Tavik (ns per byte) | Tavik -c (ns per byte) "
      "| per-pixel path | per-pixel path -c |\n");
  std::printf("|---|---:|---:|---:|---:|---:|\n");
  for (const CorpusFile& file : worst_cases) {
    auto per_byte = [&](const std::string& kind) {
      const auto found = rates.find(kind + "/" + file.name);
      return found == rates.end() || found->second <= 0 ? 0.0 : 1e9 / found->second;
    };
    std::printf("| %s | %zu | %.1f | %.1f | %.1f | %.1f |\n", file.name.c_str(), file.bytes.size(),
                per_byte("tavik"), per_byte("tavik-c"), per_byte("pixel"), per_byte("pixel-c"));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s CORPUS_FOLDER [benchmark options]\n", argv[0]);
    return 2;
  }
  std::vector<std::filesystem::path> paths;
  for (const auto& entry : std::filesystem::directory_iterator(argv[1])) {
    if (entry.path().extension() == ".gif") paths.push_back(entry.path());
  }
  std::sort(paths.begin(), paths.end());
  corpus.reserve(paths.size());
  for (const auto& path : paths) {
    std::ifstream in(path, std::ios::binary);
    CorpusFile file{path.stem().string(),
                    std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {})};
    file.pixels = giflib_slurp(file.bytes);
    if (file.bytes.size() >= 8)
      file.screen_width = static_cast<uint16_t>(file.bytes[6] | file.bytes[7] << 8);
    corpus.push_back(std::move(file));
  }
  for (const uint16_t width : std::initializer_list<uint16_t>{1, 640}) {
    worst_cases.push_back({"longest-strings-width-" + std::to_string(width),
                           longest_strings_gif(width, kWorstCaseRepeats)});
  }
  use_recording_front_end();
  for (const CorpusFile& file : corpus) {
    add_memory_file(file.name.c_str(), file.bytes.data(), file.bytes.size());
    benchmark::RegisterBenchmark(("tavik/" + file.name).c_str(), BM_Tavik, &file, uint8_t{0})
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("tavik-c/" + file.name).c_str(), BM_Tavik, &file, kColorsOption)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("giflib/" + file.name).c_str(), BM_Giflib, &file)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("stb/" + file.name).c_str(), BM_Stb, &file)
        ->Unit(benchmark::kMillisecond);
  }
  for (const CorpusFile& file : worst_cases) {
    add_memory_file(file.name.c_str(), file.bytes.data(), file.bytes.size());
    for (const bool runs : {true, false}) {
      const std::string kind = runs ? "tavik" : "pixel";
      benchmark::RegisterBenchmark((kind + "/" + file.name).c_str(), BM_WorstCase, &file,
                                   uint8_t{0}, runs)
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark((kind + "-c/" + file.name).c_str(), BM_WorstCase, &file,
                                   kColorsOption, runs)
          ->Unit(benchmark::kMillisecond);
    }
  }
  argv[1] = argv[0];
  --argc;
  ++argv;
  benchmark::Initialize(&argc, argv);
  TableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  print_table(reporter.rates);
  return 0;
}
