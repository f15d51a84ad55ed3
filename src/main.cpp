// The tavik command: the platform around the program's own main.
#include <unistd.h>

#include <cstdint>
#include <string>

#include "help.h"
#include "host/problems.h"
#include "host/standarddescriptors.h"
#include "platform/platform.h"
#include "viewer/driver.h"

int main(int argc, char** argv) {
  open_missing_standard_descriptors();
  if (answer_help_or_version(argc, argv)) return 0;
  platform_start(environ, argc > 1 ? argv[1] : "");
  if (argc > INT16_MAX) {
    // More arguments than the program's 16-bit count holds: rather than cut the command line,
    // hand it none, so that it prints the usage text.
    report_problem("tavik: more than " + std::to_string(INT16_MAX - 2) + " switches");
    tavik_main(1, argv);
  } else {
    tavik_main(static_cast<int16_t>(argc), argv);
  }
  platform_finish();
  return 0;
}
