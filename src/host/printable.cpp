/*
 * Rewrites names for showing on a terminal or pasting into a shell. For showing, the whole name is
 * first tested as UTF-8, and that one answer decides whether its bytes 80h to 9Fh are parts of
 * characters or controls to escape. Quoting for the shell is independent of this and leaves
 * control characters as they are.
 */
#include "host/printable.h"

#include <cstdint>
#include <cstdio>

namespace {

// The length of the UTF-8 sequence at text[i], or 0 when it is not a valid one.
std::size_t utf8_length(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<uint8_t>(text[k]); };
  const uint8_t lead = byte(i);
  std::size_t length;
  uint32_t code;
  if (lead < 0x80) return 1;
  // C0h and C1h could begin only overlong forms, so the two-byte leads start at C2h.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07u;
  } else {
    return 0;
  }
  if (i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0u) != 0x80u) return 0;
    // Each further byte adds six bits: C3h A9h gives 3 << 6 | 29h, which is E9h.
    code = code << 6 | (byte(i + k) & 0x3Fu);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not valid.
  const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  // The table is indexed by length: E0h 80h 80h decodes to 0, below the 800h that three bytes
  // need, and is refused.
  if (code < smallest[length] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) return 0;
  return length;
}

bool valid_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = utf8_length(text, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

void append_escaped(std::string* out, uint8_t byte) {
  // Backslash, x, two digits and the ending zero.
  char escaped[5];
  std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
  out->append(escaped);
}

}  // namespace

std::string printable(std::string_view name) {
  const bool utf8 = valid_utf8(name);
  std::string out;
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    const uint8_t byte = static_cast<uint8_t>(name[i]);
    // U+009B is C2h 9Bh in UTF-8. Both bytes are escaped and the second is skipped, giving
    // \xc2\x9b.
    const bool c1_in_utf8 =
        utf8 && byte == 0xC2 && i + 1 < name.size() && static_cast<uint8_t>(name[i + 1]) <= 0x9F;
    if (c1_in_utf8) {
      append_escaped(&out, byte);
      append_escaped(&out, static_cast<uint8_t>(name[++i]));
    } else if (byte < 0x20 || byte == 0x7F || (!utf8 && byte >= 0x80 && byte <= 0x9F)) {
      append_escaped(&out, byte);
    } else if (byte == '\\') {
      out.append("\\\\");
    } else {
      out.push_back(static_cast<char>(byte));
    }
  }
  return out;
}

std::string shell_word(std::string_view name) {
  std::string word = "'";
  if (!name.empty() && name.front() == '-') word += "./";
  for (const char c : name) {
    // Closes the quotes, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
    if (c == '\'') {
      word += "'\\''";
    } else {
      word += c;
    }
  }
  return word + "'";
}
