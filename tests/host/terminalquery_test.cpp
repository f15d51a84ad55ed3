/*
 * Checks the path from question to knowledge about a terminal: terminal_query_text builds the
 * question, ask_terminal sends it and collects what comes back, and parse_terminal_answers turns
 * the bytes into TerminalAnswers. Parsing is tested on fixed strings, ask_terminal on a
 * pseudo-terminal whose far end is played by a thread or stays silent. Device Attributes are asked
 * last, so their answer tells that no more is to come. The typed-ahead keys are shared by the
 * process, so tests that look at them reset the input first.
 */
#include "host/terminalquery.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "host/terminal.h"

namespace {

// Answers as kitty 0.26, xterm 379 with -ti vt340 and tmux 3.3 sent them.
constexpr char kKittyAnswers[] = "\x1b_Gi=31;OK\x1b\\\x1b[6;18;9t\x1b[?62;c";
// The first number, 63, is the terminal's class; the 4 among the attributes after it stands for
// sixels.
constexpr char kXtermAnswer[] = "\x1b[?63;1;2;4;6;9;15;16;22;28c";
// The 0 after the 2 means success; then come the width, 480, and the height, 312.
constexpr char kXtermGeometry[] = "\x1b[?2;0;480;312S";
constexpr char kTmuxAnswer[] = "\x1b[?1;2c";

struct AnswerCase {
  const char* name;
  std::string received;
  bool kitty_images, sixels, attributes_seen;
  int cell_width_px, cell_height_px;
  // These default to 0, which is also what no answer gives, so most rows can leave them out.
  int sixel_width_px = 0, sixel_height_px = 0;
};

TEST(TerminalQuery, AnswersAreReadFromRecordedBytes) {
  // Size reports send the height first: "\x1b[6;18;9t" is a cell 9 wide and 18 high, and the rows
  // list 9, 18. A kitty answer counts only with the question's id, 31, and the text OK. An
  // attribute must be 4 as a whole number, so 14 and 44 do not count, nor does a 4 in the place of
  // the class.
  const AnswerCase cases[] = {
      {"kitty", kKittyAnswers, true, false, true, 9, 18},
      {"kitty error", "\x1b_Gi=31;ENOENT:Unsupported\x1b\\\x1b[?62;c", false, false, true, 0, 0},
      {"another image's OK", "\x1b_Gi=7;OK\x1b\\\x1b[?62;c", false, false, true, 0, 0},
      {"xterm with sixels", kXtermAnswer, false, true, true, 0, 0},
      {"xterm's sixel limit", std::string(kXtermGeometry) + kXtermAnswer, false, true, true, 0, 0,
       480, 312},
      {"a sixel limit that failed", "\x1b[?2;3;0S\x1b[?63;4c", false, true, true, 0, 0, 0, 0},
      {"tmux", kTmuxAnswer, false, false, true, 0, 0},
      {"attributes near 4 but not 4", "\x1b[?62;14;44c", false, false, true, 0, 0},
      {"the class is not an attribute", "\x1b[?4c", false, false, true, 0, 0},
      {"no answer", "", false, false, false, 0, 0},
      {"keys and broken sequences around the answer",
       std::string("q\x1b[A\x1bOP") + kXtermAnswer + "\x1b[6;x;9t\x1b_Gi=31;O", false, true, true,
       0, 0},
      {"a string cut short holds what follows", std::string("\x1b_Gi=31;O") + kXtermAnswer, false,
       false, false, 0, 0},
      {"garbage only", std::string("\x00\xff\x1b\x1b[\x1b[?\x1b_G", 11), false, false, false, 0, 0},
  };
  // The garbage row gives its length, 11, because its first byte is a zero, at which a string made
  // from the literal alone would end.
  for (const AnswerCase& c : cases) {
    const TerminalAnswers answers = parse_terminal_answers(c.received);
    EXPECT_EQ(answers.kitty_images, c.kitty_images) << c.name;
    EXPECT_EQ(answers.sixels, c.sixels) << c.name;
    EXPECT_EQ(answers.attributes_seen, c.attributes_seen) << c.name;
    EXPECT_EQ(answers.cell_width_px, c.cell_width_px) << c.name;
    EXPECT_EQ(answers.cell_height_px, c.cell_height_px) << c.name;
    EXPECT_EQ(answers.sixel_width_px, c.sixel_width_px) << c.name;
    EXPECT_EQ(answers.sixel_height_px, c.sixel_height_px) << c.name;
  }
}

// VTE answers the text area's size and not the cell's; mlterm both.
TEST(TerminalQuery, TheTextAreaIsReadBesideTheCell) {
  const TerminalAnswers vte = parse_terminal_answers("\x1b[4;570;1000t\x1b[?65;1;9c");
  EXPECT_EQ(vte.text_width_px, 1000);
  EXPECT_EQ(vte.text_height_px, 570);
  // The parser does not work out a cell size from the text area; it stays 0 when not told.
  EXPECT_EQ(vte.cell_width_px, 0);
  const TerminalAnswers mlterm = parse_terminal_answers("\x1b[6;19;10t\x1b[4;570;1000t\x1b[?63;4c");
  EXPECT_EQ(mlterm.cell_width_px, 10);
  EXPECT_EQ(mlterm.cell_height_px, 19);
  EXPECT_EQ(mlterm.text_width_px, 1000);
  // In turn: a width missing, a height of 0, a number too many, and report 8, which counts
  // characters and not pixels. None may leave a size behind.
  for (const char* broken :
       {"\x1b[4;570t", "\x1b[4;0;1000t", "\x1b[4;570;1000;1t", "\x1b[8;30;100t"}) {
    const TerminalAnswers answers = parse_terminal_answers(broken);
    EXPECT_EQ(answers.text_width_px, 0) << broken;
    EXPECT_EQ(answers.cell_width_px, 0) << broken;
  }
}

// As kitty 0.26, xterm 379, mlterm 3.9 and VTE 0.70 answered XTVERSION, XTGETTCAP RGB;Tc and
// the background of 1, 2, 3 read back.
TEST(TerminalQuery, TheNameAndTrueColourAreReadFromTheirAnswers) {
  // True colour is shown in either of two ways: a capability answer that begins with 1+r, or the
  // background 1, 2, 3 read back in an answer that begins with 1$r. kitty refuses both
  // capabilities with 0+r but reads the colour back, so it counts. The colour may be written with
  // colons or semicolons, and with an empty field before it as xterm does. A palette colour such
  // as 48;5;16 does not count, nor does the right colour in a 0$r answer.
  const struct {
    const char* name;
    std::string received;
    std::string terminal_name;
    bool true_color;
    int terminal_class;
  } cases[] = {
      {"kitty",
       "\x1bP>|kitty(0.26.5)\x1b\\\x1bP0+r524742\x1b\\\x1bP0+r5463\x1b\\\x1bP1$r48:2:1:2:3m\x1b\\"
       "\x1b[?62;c",
       "kitty(0.26.5)", true, 62},
      {"xterm", "\x1bP>|XTerm(379)\x1b\\\x1bP1$r0;48:2::1:2:3m\x1b\\\x1b[?64;1;2;6;9;15c",
       "XTerm(379)", true, 64},
      {"mlterm, 256 colours", "\x1bP0+r\x1b\\\x1bP1$r0;48;5;16m\x1b\\\x1b[?63;1;2;4c", "", false,
       63},
      {"VTE, nothing told", "\x1bP0$r\x1b\\\x1b[?65;1;9c", "", false, 65},
      {"a terminal with RGB", "\x1bP1+r524742=38\x1b\\\x1b[?1;2c", "", true, 1},
      {"a terminal with Tc", "\x1bP1+r5463\x1b\\\x1b[?1;2c", "", true, 1},
      {"another colour read back", "\x1bP1$r48;2;1;2;4m\x1b\\\x1b[?1;2c", "", false, 1},
      {"a setting that failed", "\x1bP0$r48:2::1:2:3m\x1b\\\x1b[?1;2c", "", false, 1},
      {"a name cut short", std::string("\x1bP>|") + std::string(300, 'x') + "\x1b\\\x1b[?1c", "",
       false, 1},
  };
  for (const auto& c : cases) {
    const TerminalAnswers answers = parse_terminal_answers(c.received);
    // The 300 x's give no name at all, while the 100 n's below give their first 64: an answer that
    // is far too long is dropped whole, a shorter one is trimmed.
    EXPECT_EQ(answers.name, c.terminal_name) << c.name;
    EXPECT_EQ(answers.true_color, c.true_color) << c.name;
    EXPECT_EQ(answers.terminal_class, c.terminal_class) << c.name;
    // Holds for the dropped name too: the answer behind it must still be read.
    EXPECT_TRUE(answers.attributes_seen) << c.name;
  }
  // Far more than a name: kept to its first 64 characters.
  EXPECT_EQ(parse_terminal_answers("\x1bP>|" + std::string(100, 'n') + "\x1b\\").name,
            std::string(64, 'n'));
}

TEST(TerminalQuery, AnAnswerCutShortIsNotTakenUntilItIsWhole) {
  for (const std::string& full :
       {std::string(kKittyAnswers), std::string(kXtermGeometry) + kXtermAnswer}) {
    // Device Attributes stand last in both strings, so no proper prefix may report them.
    for (std::size_t cut = 0; cut < full.size(); ++cut) {
      const TerminalAnswers part = parse_terminal_answers(full.substr(0, cut));
      EXPECT_FALSE(part.attributes_seen) << cut;
      EXPECT_FALSE(part.sixels) << cut;
      // The geometry report is 15 bytes long, so with a cut of 14 or less its width must not be
      // known; from 15 on it may be.
      if (cut < std::string_view(kXtermGeometry).size()) {
        EXPECT_EQ(part.sixel_width_px, 0) << cut;
      }
    }
    const TerminalAnswers whole = parse_terminal_answers(full);
    EXPECT_TRUE(whole.attributes_seen);
    EXPECT_TRUE(whole.kitty_images || whole.sixels);
  }
}

TEST(TerminalQuery, DeviceAttributesAreAskedLastAndOnlyWhatIsAllowed) {
  // Flags left out of the braces are off. With none set, Device Attributes are still asked, since
  // their answer ends the wait.
  EXPECT_EQ(terminal_query_text({false, false, false}), "\x1b[c");
  EXPECT_EQ(terminal_query_text({false, true, false}), "\x1b[16t\x1b[14t\x1b[c");
  EXPECT_EQ(terminal_query_text({true, true, true}),
            "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[16t\x1b[14t\x1b[?2;1;0S\x1b[c");
  // The name, then the colour capabilities and a colour set, read back and put back.
  EXPECT_EQ(terminal_query_text({false, false, false, false, true, true}),
            "\x1b[>q\x1bP+q524742;5463\x1b\\\x1b[48;2;1;2;3m\x1bP$qm\x1b\\\x1b[0m\x1b[c");
  // Through tmux's passthrough, every ESC doubled.
  EXPECT_EQ(terminal_query_text({false, true, false, true}),
            "\x1bPtmux;\x1b\x1b[16t\x1b\x1b[14t\x1b\x1b[c\x1b\\");
}

// A pseudo-terminal whose far end plays the terminal.
struct Pty {
  int terminal_side = -1, program_side = -1;
  // EXPECT, since an ASSERT cannot be used in a constructor. If openpty fails, both ends stay -1.
  Pty() { EXPECT_EQ(::openpty(&terminal_side, &program_side, nullptr, nullptr, nullptr), 0); }
  ~Pty() {
    ::close(terminal_side);
    ::close(program_side);
  }
};

std::string read_query(int fd, std::size_t length) {
  std::string query;
  char bytes[256];
  // Blocks until the length is reached or a read fails. It can return more than asked for, as each
  // read takes up to 256 bytes; a length of 1 means one read of whatever is there.
  while (query.size() < length) {
    const ssize_t got = ::read(fd, bytes, sizeof bytes);
    if (got <= 0) break;
    query.append(bytes, static_cast<std::size_t>(got));
  }
  return query;
}

TEST(TerminalQuery, AnswersSplitAcrossReadsAreCollectedAndTheSettingsComeBack) {
  Pty pty;
  termios before{};
  ASSERT_EQ(::tcgetattr(pty.program_side, &before), 0);
  const TerminalQuestions questions{true, true, true};
  const std::string expected_query = terminal_query_text(questions);
  std::string query;
  std::thread terminal([&] {
    query = read_query(pty.terminal_side, expected_query.size());
    const std::string answers = kKittyAnswers;
    // Two writes with a pause between them, so that the program reads them apart.
    EXPECT_EQ(::write(pty.terminal_side, answers.data(), 13), 13);
    ::usleep(20'000);
    // The kitty answer is 12 bytes long, so 13 cut the stream just behind the ESC of the cell size
    // report. That lone ESC has to be joined to the "[6;18;9t" that comes later for the cell size
    // to be known.
    EXPECT_GT(::write(pty.terminal_side, answers.data() + 13, answers.size() - 13), 0);
  });
  const TerminalAnswers answers = ask_terminal(pty.program_side, pty.program_side, questions);
  // The thread writes query, so it must be joined before query is compared.
  terminal.join();
  EXPECT_EQ(query, expected_query);
  EXPECT_TRUE(answers.kitty_images);
  EXPECT_TRUE(answers.attributes_seen);
  EXPECT_EQ(answers.cell_width_px, 9);
  EXPECT_EQ(answers.cell_height_px, 18);
  termios after{};
  ASSERT_EQ(::tcgetattr(pty.program_side, &after), 0);
  // c_lflag holds the line editing and echo bits, which must be as they were before the asking.
  EXPECT_EQ(after.c_lflag, before.c_lflag);
}

TEST(TerminalQuery, ATerminalThatSaysNothingGivesNoAnswers) {
  Pty pty;
  // No thread answers here, so ask_terminal has to return by its own time limit.
  const TerminalAnswers answers =
      ask_terminal(pty.program_side, pty.program_side, {true, false, true});
  // The question is still waiting in the pseudo-terminal, so it can be read afterwards. It begins
  // with kitty's question.
  EXPECT_EQ(read_query(pty.terminal_side, 1).substr(0, 3), "\x1b_G");
  EXPECT_FALSE(answers.attributes_seen);
  EXPECT_FALSE(answers.kitty_images);
  EXPECT_FALSE(answers.sixels);
}

// Over a slow link the answers come long after the questions; Device Attributes still end the
// wait, and everything before them counts.
TEST(TerminalQuery, AnswersThatComeLateOverASlowLinkStillCount) {
  reset_terminal_input();
  Pty pty;
  const TerminalQuestions questions{true, false, true};
  std::thread terminal([&] {
    // Waiting for the whole question makes the 400 ms count from its end.
    read_query(pty.terminal_side, terminal_query_text(questions).size());
    ::usleep(400'000);
    const std::string answers = std::string(kXtermGeometry) + kXtermAnswer;
    EXPECT_GT(::write(pty.terminal_side, answers.data(), answers.size()), 0);
  });
  const TerminalAnswers answers = ask_terminal(pty.program_side, pty.program_side, questions);
  terminal.join();
  EXPECT_TRUE(answers.attributes_seen);
  EXPECT_TRUE(answers.sixels);
  EXPECT_EQ(answers.sixel_width_px, 480);
  reset_terminal_input();
}

// A broken or hostile terminal: the wait still ends, what it sent is no key, and its answers
// tell nothing beyond what they hold.
TEST(TerminalQuery, EndlessOrHugeAnswersEndTheWaitAndAreNoKeys) {
  // A single control sequence full of 4s: it must be dropped without being taken for sixels or for
  // Device Attributes.
  const std::string megabyte = "\x1b[?" + std::string(1 << 20, '4') + "c";
  // The text behind the id is not exactly OK, although OK stands at its end, so kitty pictures
  // must not be assumed.
  const std::string laden = "\x1b_Gi=31;\x1b[2J\x1b]52;c;eA==\x07OK\x1b\\";
  struct HostileCase {
    const char* what;
    std::string answer;
    bool endless;
    bool attributes_seen;
  };
  const HostileCase cases[] = {
      {"a string that never ends", "\x1b_Gi=31;OK", true, false},
      {"a megabyte answer, then Device Attributes", megabyte + kTmuxAnswer, false, true},
      {"escape sequences inside the kitty answer", laden + kTmuxAnswer, false, true},
  };
  for (const HostileCase& c : cases) {
    reset_terminal_input();
    Pty pty;
    // Atomic, because this thread sets it while the other one polls it.
    std::atomic<bool> asked{false};
    std::thread terminal([&] {
      // The answers come after the question, as from a terminal: written before the program
      // has made its input raw, they would be echoed into the output that nobody reads here,
      // until the question could no longer be written.
      read_query(pty.terminal_side, 1);
      // Not blocking from then on, so that endless answers stop once the program has asked.
      EXPECT_EQ(::fcntl(pty.terminal_side, F_SETFL, O_NONBLOCK), 0);
      // Only a view: c.answer outlives the thread, which is joined within this round of the loop.
      std::string_view left = c.answer;
      const std::string endless(4096, 'q');
      while (!asked) {
        // A finite answer ends the loop once it is all written; an endless one goes on with q's
        // until asked is set.
        if (left.empty() && !c.endless) break;
        const std::string_view now = left.empty() ? std::string_view(endless) : left;
        const ssize_t written = ::write(pty.terminal_side, now.data(), now.size());
        // A write that does not block may take only part of the megabyte, so just the accepted
        // bytes are removed. When none are taken, the loop sleeps for 1 ms and tries again.
        if (written > 0 && !left.empty()) left.remove_prefix(static_cast<std::size_t>(written));
        if (written <= 0) ::usleep(1000);
      }
    });
    const TerminalAnswers answers =
        ask_terminal(pty.program_side, pty.program_side, {true, false, false});
    // Set before the join, or the thread with endless answers would never finish.
    asked = true;
    terminal.join();
    EXPECT_EQ(answers.attributes_seen, c.attributes_seen) << c.what;
    EXPECT_FALSE(answers.kitty_images) << c.what;
    EXPECT_FALSE(answers.sixels) << c.what;
    uint8_t key = 0;
    // The q's were sent inside an open string and so must not turn up as typed keys.
    EXPECT_FALSE(terminal_take_typed_ahead(&key)) << c.what << ": took " << key;
  }
  reset_terminal_input();
}

}  // namespace
