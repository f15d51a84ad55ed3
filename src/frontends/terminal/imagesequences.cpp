/*
 * Builds the escape sequences that show a PNG in a terminal, as kitty graphics commands or as an
 * iTerm2 inline file. Both carry the image as base64; the functions only return text and write
 * nothing themselves.
 */
#include "frontends/terminal/imagesequences.h"

#include <algorithm>
#include <cstdio>

namespace {

// kitty takes at most 4,096 bytes of base64 in each command.
constexpr std::size_t kKittyChunkBytes = 4096;

// The format must hold exactly one %u, and the result fit 95 characters, or snprintf cuts it off.
std::string with_id(const char* format, uint32_t image_id) {
  char text[96];
  std::snprintf(text, sizeof text, format, image_id);
  return text;
}

}  // namespace

std::string base64(std::string_view bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t at = 0; at < bytes.size(); at += 3) {
    const std::size_t taken = std::min<std::size_t>(3, bytes.size() - at);
    uint32_t group = 0;
    for (std::size_t i = 0; i < 3; ++i) {
      group = group << 8 | (i < taken ? static_cast<uint8_t>(bytes[at + i]) : 0u);
    }
    for (std::size_t i = 0; i < 4; ++i) {
      // One input byte gives two digits and two pads: "M" becomes "TQ==".
      text += i <= taken ? kDigits[(group >> (18 - 6 * i)) & 0x3f] : '=';
    }
  }
  return text;
}

std::string kitty_image_sequence(std::string_view png, uint32_t image_id) {
  const std::string payload = base64(png);
  std::string sequence;
  // Each further chunk adds 9 bytes of framing, within the 16 reserved.
  sequence.reserve(payload.size() + payload.size() / kKittyChunkBytes * 16 + 64);
  // f=100 PNG, a=T transmit and show, p=1 one placement, q=2 no answers, C=1 cursor stays.
  sequence += with_id("\x1b_Ga=T,f=100,i=%u,p=1,q=2,C=1,", image_id);
  std::size_t at = 0;
  // Runs once even for an empty payload, so the command is still closed with m=0.
  do {
    // 4,096 is a multiple of 4, so no base64 group is split between chunks.
    const std::size_t length = std::min(kKittyChunkBytes, payload.size() - at);
    const bool more = at + length < payload.size();
    if (at > 0) sequence += "\x1b_G";
    sequence += more ? "m=1;" : "m=0;";
    sequence.append(payload, at, length);
    sequence += "\x1b\\";
    at += length;
  } while (at < payload.size());
  return sequence;
}

std::string kitty_delete_sequence(uint32_t image_id) {
  return with_id("\x1b_Ga=d,d=I,i=%u,q=2\x1b\\", image_id);
}

std::string iterm_image_sequence(std::string_view png, int columns, int rows) {
  // The size counts the PNG's own bytes, before base64.
  std::string sequence = "\x1b]1337;File=inline=1;size=" + std::to_string(png.size()) +
                         ";width=" + std::to_string(columns) + ";height=" + std::to_string(rows) +
                         ";preserveAspectRatio=0:";
  sequence += base64(png);
  sequence += '\a';
  return sequence;
}
