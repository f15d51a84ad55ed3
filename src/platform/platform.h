// Starting and ending the platform: settings from the environment, the front end, and the
// terminal put back as it was found.
#pragma once

// picture_name is the file name as given, for the window's title.
void platform_start(const char* const* envp, const char* picture_name);
void platform_finish();
