#include "host/terminalinput.h"

namespace {

using State = InputScanner::State;

constexpr char kEscape = '\x1b';
constexpr char kBell = '\x07';  // ends an operating system command as ST does
constexpr char kOperatingSystemCommand = ']';
// Control sequences that keys send (arrows, Home, End, function keys, kitty's key codes) end
// in one of these and carry no private mark; every other one is an answer.
constexpr std::string_view kKeyFinals = "ABCDEFHPQRSZ~u";
constexpr std::string_view kPrivateMarks = "?<=>";
// ESC then one of these begins a string: DCS, SOS, OSC, PM, APC.
constexpr std::string_view kStringStarts = "PX]^_";

bool is_parameter(char byte) {
  return byte >= 0x20 && byte <= 0x3f;
}
bool is_final(char byte) {
  return byte >= 0x40 && byte <= 0x7e;
}

void begin(InputScanner* scanner, State state, std::string_view start) {
  scanner->state = state;
  scanner->sequence = start;
  scanner->overlong = false;
}

void keep(InputScanner* scanner, char byte) {
  if (scanner->sequence.size() < kMostAnswerBytes) {
    scanner->sequence += byte;
  } else {
    scanner->overlong = true;
  }
}

void end_sequence(InputScanner* scanner) {
  scanner->state = State::kGround;
  scanner->sequence.clear();
  scanner->overlong = false;
}

void end_answer(InputScanner* scanner, ScannedInput* scanned) {
  if (!scanner->overlong) scanned->answers.push_back(scanner->sequence);
  end_sequence(scanner);
}

void end_control(InputScanner* scanner, ScannedInput* scanned) {
  const std::string_view body = std::string_view(scanner->sequence).substr(2);
  const bool key = kKeyFinals.find(body.back()) != std::string_view::npos &&
                   (body.size() == 1 || kPrivateMarks.find(body.front()) == std::string_view::npos);
  if (!key) {
    end_answer(scanner, scanned);
    return;
  }
  if (!scanner->overlong) scanned->keys += scanner->sequence;
  end_sequence(scanner);
}

// One byte; false when the byte ended a sequence that it is not part of, and is to be taken
// again in the state that it left.
bool scan_byte(InputScanner* scanner, char byte, ScannedInput* scanned) {
  switch (scanner->state) {
    case State::kGround:
      if (byte == kEscape) {
        begin(scanner, State::kEscape, "\x1b");
      } else {
        scanned->keys += byte;
      }
      return true;
    case State::kEscape:
      if (byte == '[') {
        begin(scanner, State::kControl, "\x1b[");
      } else if (byte == 'O') {
        begin(scanner, State::kKeyCode, "\x1bO");
      } else if (kStringStarts.find(byte) != std::string_view::npos) {
        begin(scanner, State::kString, std::string{kEscape, byte});
      } else {
        // ESC before anything else (another ESC, a letter) is the Escape key.
        scanned->escape_key = true;
        end_sequence(scanner);
        return false;
      }
      return true;
    case State::kKeyCode:
      if (!is_final(byte)) {
        scanned->escape_key = true;
        scanned->keys += 'O';
        end_sequence(scanner);
        return false;
      }
      scanned->keys += scanner->sequence;
      scanned->keys += byte;
      end_sequence(scanner);
      return true;
    case State::kControl:
      if (is_parameter(byte)) {
        keep(scanner, byte);
        return true;
      }
      if (is_final(byte)) {
        keep(scanner, byte);
        end_control(scanner, scanned);
        return true;
      }
      // Broken off: what was begun is dropped.
      end_sequence(scanner);
      return false;
    case State::kString:
      if (byte == kBell && scanner->sequence[1] == kOperatingSystemCommand) {
        keep(scanner, byte);
        end_answer(scanner, scanned);
      } else if (byte == kEscape) {
        scanner->state = State::kStringEscape;
      } else {
        keep(scanner, byte);
      }
      return true;
    case State::kStringEscape:
      if (byte == '\\') {
        keep(scanner, kEscape);
        keep(scanner, byte);
        end_answer(scanner, scanned);
        return true;
      }
      // Other sequences inside a string are part of it: nothing of it is ever a key.
      keep(scanner, kEscape);
      if (byte == kEscape) return true;
      keep(scanner, byte);
      scanner->state = State::kString;
      return true;
  }
  return true;
}

}  // namespace

void scan_input(InputScanner* scanner, std::string_view bytes, ScannedInput* scanned) {
  for (const char byte : bytes) {
    if (!scan_byte(scanner, byte, scanned)) scan_byte(scanner, byte, scanned);
  }
}

void scan_input_pause(InputScanner* scanner, ScannedInput* scanned) {
  switch (scanner->state) {
    case State::kEscape:
    case State::kStringEscape:
      scanned->escape_key = true;
      end_sequence(scanner);
      break;
    case State::kKeyCode:
      scanned->escape_key = true;
      scanned->keys += 'O';
      end_sequence(scanner);
      break;
    case State::kGround:
    case State::kControl:
    case State::kString:
      break;
  }
}

bool scan_input_escape_waits(const InputScanner& scanner) {
  return scanner.state == State::kEscape || scanner.state == State::kKeyCode ||
         scanner.state == State::kStringEscape;
}

bool scan_input_in_sequence(const InputScanner& scanner) {
  return scanner.state != State::kGround;
}

void scan_input_stall(InputScanner* scanner, ScannedInput* scanned) {
  scan_input_pause(scanner, scanned);
  end_sequence(scanner);
}
