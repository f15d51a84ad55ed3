// Names from outside (file names, paths) made safe to show: a terminal must never take part
// of a name for a command of its own.
#pragma once

#include <string>
#include <string_view>

// The name with every control character written as \xHH: bytes 00h to 1Fh and 7Fh, the C1
// controls U+0080 to U+009F, and the bytes 80h to 9Fh of a name that is not valid UTF-8. A
// backslash is doubled, so that the escaped form stays unambiguous. Ordinary names, UTF-8
// included, come back as they are.
std::string printable(std::string_view name);

// The name as one word that a shell takes literally, for a command the user may paste: in
// single quotes, each quote in it written '\'', and "./" before a name that starts with "-",
// which a command would take for an option.
std::string shell_word(std::string_view name);
