// The escape sequences that carry a PNG image to kitty and to iTerm2.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// RFC 4648 base64 with padding.
std::string base64(std::string_view bytes);

// Transmits and shows the PNG at the cursor under image_id, replacing the image and placement
// that the id had before; the cursor stays, and the terminal sends no answer.
std::string kitty_image_sequence(std::string_view png, uint32_t image_id);
// Deletes the image and frees its data.
std::string kitty_delete_sequence(uint32_t image_id);

// Shows the PNG at the cursor stretched over columns by rows cells.
std::string iterm_image_sequence(std::string_view png, int columns, int rows);
