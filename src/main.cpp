// The tavik command: the platform around the program's own main.
#include <unistd.h>

#include <cstdint>

#include "help.h"
#include "platform/platform.h"
#include "viewer/driver.h"

int main(int argc, char** argv) {
  if (answer_help_or_version(argc, argv)) return 0;
  platform_start(environ, argc > 1 ? argv[1] : "");
  if (argc > INT16_MAX) {
    // More arguments than the program's 16-bit count holds: rather than cut the command line,
    // hand it one that ends in a non-switch, so that it prints the usage text.
    const char* const refused[] = {argv[0], argv[1], "", nullptr};
    tavik_main(3, refused);
  } else {
    tavik_main(static_cast<int16_t>(argc), argv);
  }
  platform_finish();
  return 0;
}
