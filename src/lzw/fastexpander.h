// The run path's LZW expander: the codes of Expand_Data, read by the same code reader at the
// same moments, but each code's string decoded whole and handed to the run placer as one run.
#pragma once

#include <cstdint>

// Decodes one image like Expand_Data and with the same results, drawing through the run placer.
// Video memory is complete whenever the byte reader may read the file, and on return.
[[nodiscard]] int16_t Expand_Data_Runs();
