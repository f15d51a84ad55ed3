// The tavik command: the platform around the program's own main.
#include <unistd.h>

#include "platform/platform.h"
#include "viewer/driver.h"

int main(int argc, char** argv) {
  platform_start(environ, argc > 1 ? argv[1] : "");
  const int16_t argument_count = argc > INT16_MAX ? INT16_MAX : static_cast<int16_t>(argc);
  tavik_main(argument_count, argv);
  platform_finish();
  return 0;
}
