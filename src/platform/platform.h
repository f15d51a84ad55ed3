// Starting and ending the platform: settings from the environment, the front end, and the
// terminal put back as it was found.
#pragma once

void platform_start(const char* const* envp);
void platform_finish();
