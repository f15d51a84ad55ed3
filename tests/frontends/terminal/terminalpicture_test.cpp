/*
 * Checks how terminal picture output is chosen from three sources: the environment variables, what
 * the user asked for, and what the terminal itself answered. Each table-driven test copies a row's
 * variables, appends a null pointer, hands the array to the functions from terminalpicture.h and
 * names a variable of the row if the check fails. Rows for silent terminals pass
 * default-constructed answers, while the other rows mostly build theirs with a small helper. The
 * later tests cover multiplexers: how they are recognised, which questions may be put to them and
 * whether images get through. The last one needs no environment and checks only the pacing of
 * redraws.
 */
#include "frontends/terminal/terminalpicture.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

namespace {

// One row: the first two members are the input, the last two the expected mode.
struct TerminalCase {
  // Holds "NAME=value" strings without a terminating null, which the loop adds. It must not be
  // empty here, because the failure message reads element 0.
  std::vector<const char*> environment;
  TerminalChoice asked;
  PictureKind kind;
  PictureColors colors;
};

// Asking for a kind overrides the kind but leaves the colours to the description: tmux-256color
// gives k256 both under kAuto and when sixels are asked for. Where STY and TMUX are both set, the
// row expects the 16 colours of GNU screen, so STY outweighs TMUX.
TEST(TerminalPicture, ModeFollowsTheTerminalsDescription) {
  const TerminalCase cases[] = {
      {{"TERM=xterm-kitty"}, TerminalChoice::kAuto, PictureKind::kKitty, PictureColors::kTrueColor},
      {{"TERM=tmux-256color"}, TerminalChoice::kAuto, PictureKind::kSymbols, PictureColors::k256},
      {{"TERM=xterm-256color", "COLORTERM=truecolor"},
       TerminalChoice::kAuto,
       PictureKind::kSymbols,
       PictureColors::kTrueColor},
      {{"TERM=linux"}, TerminalChoice::kAuto, PictureKind::kSymbols, PictureColors::k16},
      // GNU screen turns 256 colours into the 16 of a terminal that it takes for one of 16;
      // a terminal with COLORTERM set has 256 at least.
      {{"TERM=screen", "STY=123.pts-0.host"},
       TerminalChoice::kAuto,
       PictureKind::kSymbols,
       PictureColors::k16},
      {{"TERM=screen", "STY=123.pts-0.host", "COLORTERM=truecolor"},
       TerminalChoice::kAuto,
       PictureKind::kSymbols,
       PictureColors::k256},
      {{"TERM=screen", "STY=123.pts-0.host", "TMUX=/tmp/tmux-0/default,1,0"},
       TerminalChoice::kAuto,
       PictureKind::kSymbols,
       PictureColors::k16},
      // tmux set up to call itself screen: as its description says, not as GNU screen.
      {{"TERM=screen-256color", "TMUX=/tmp/tmux-0/default,1,0"},
       TerminalChoice::kAuto,
       PictureKind::kSymbols,
       PictureColors::kTrueColor},
      {{"TERM=mlterm"}, TerminalChoice::kAuto, PictureKind::kSixel, PictureColors::k256},
      {{"TERM=tmux-256color"}, TerminalChoice::kSixel, PictureKind::kSixel, PictureColors::k256},
      {{"TERM=xterm-kitty"},
       TerminalChoice::kSymbols,
       PictureKind::kSymbols,
       PictureColors::kTrueColor},
      {{"TERM=xterm-256color"},
       TerminalChoice::kIterm,
       PictureKind::kIterm,
       PictureColors::kTrueColor},
  };
  for (const TerminalCase& c : cases) {
    // The table is const, so the terminator goes onto a copy. data() has to be taken after
    // push_back, which may move the elements.
    std::vector<const char*> environment = c.environment;
    environment.push_back(nullptr);
    // Default answers stand for a terminal that has said nothing, so only the variables and the
    // request can decide.
    const PictureMode mode = choose_picture_mode(environment.data(), c.asked, TerminalAnswers{});
    EXPECT_EQ(mode.kind, c.kind) << c.environment[0];
    EXPECT_EQ(mode.colors, c.colors) << c.environment[0];
  }
}

// Builds the answers of a terminal that did reply. With attributes_seen set, a false flag means
// "no" rather than silence: for TERM=mlterm, false flags from here lead to symbols, while default
// answers still lead to sixels.
TerminalAnswers answered(bool kitty_images, bool sixels) {
  TerminalAnswers answers;
  answers.kitty_images = kitty_images;
  answers.sixels = sixels;
  answers.attributes_seen = true;
  return answers;
}

// The order of precedence is the request first, then the answers, then the description. Where a
// terminal answers yes to both kinds of image, kitty wins over sixels. A reply that denies both
// also cancels what TERM promises, so xterm-kitty falls back to symbols.
TEST(TerminalPicture, ATerminalThatAnsweredDecidesOverItsDescription) {
  const TerminalAnswers kitty = answered(true, false);
  const TerminalAnswers sixels = answered(false, true);
  const TerminalAnswers both = answered(true, true);
  const TerminalAnswers neither = answered(false, false);
  // Kept apart from "neither": nothing was heard, so mlterm and xterm-kitty keep the kind their
  // description gives them.
  const TerminalAnswers unanswered;
  struct AnsweredCase {
    const char* term;
    // A reference to one of the locals above, so these must be declared before the table and
    // outlive it.
    const TerminalAnswers& answers;
    TerminalChoice asked;
    PictureKind kind;
  };
  const AnsweredCase cases[] = {
      {"TERM=xterm-256color", kitty, TerminalChoice::kAuto, PictureKind::kKitty},
      {"TERM=xterm-256color", sixels, TerminalChoice::kAuto, PictureKind::kSixel},
      {"TERM=xterm-256color", both, TerminalChoice::kAuto, PictureKind::kKitty},
      {"TERM=xterm-256color", neither, TerminalChoice::kAuto, PictureKind::kSymbols},
      {"TERM=xterm", sixels, TerminalChoice::kAuto, PictureKind::kSixel},
      {"TERM=xterm-kitty", kitty, TerminalChoice::kAuto, PictureKind::kKitty},
      {"TERM=xterm-kitty", neither, TerminalChoice::kAuto, PictureKind::kSymbols},
      {"TERM=tmux-256color", sixels, TerminalChoice::kAuto, PictureKind::kSixel},
      {"TERM=tmux-256color", neither, TerminalChoice::kAuto, PictureKind::kSymbols},
      {"TERM=linux", neither, TerminalChoice::kAuto, PictureKind::kSymbols},
      {"TERM=mlterm", neither, TerminalChoice::kAuto, PictureKind::kSymbols},
      {"TERM=mlterm", unanswered, TerminalChoice::kAuto, PictureKind::kSixel},
      {"TERM=xterm-kitty", unanswered, TerminalChoice::kAuto, PictureKind::kKitty},
      {"TERM=mlterm", kitty, TerminalChoice::kAuto, PictureKind::kKitty},
      {"TERM=xterm-256color", kitty, TerminalChoice::kSymbols, PictureKind::kSymbols},
      {"TERM=xterm-256color", kitty, TerminalChoice::kSixel, PictureKind::kSixel},
      {"TERM=xterm-256color", sixels, TerminalChoice::kIterm, PictureKind::kIterm},
  };
  for (const AnsweredCase& c : cases) {
    // A single variable is enough here, so a plain array with its own terminator replaces the
    // vector copy.
    const char* environment[] = {c.term, nullptr};
    EXPECT_EQ(choose_picture_mode(environment, c.asked, c.answers).kind, c.kind)
        << c.term << " kitty " << c.answers.kitty_images << " sixels " << c.answers.sixels;
  }
}

// Answers as the terminals gave them under Xvfb; the environments as they set them.
TEST(TerminalPicture, SextantsGoOnlyToTerminalsThatDrawThemThemselves) {
  // A terminal that replied with a name but denied both kinds of image; terminal_class keeps its
  // default.
  auto named = [](const char* name) {
    TerminalAnswers answers = answered(false, false);
    answers.name = name;
    return answers;
  };
  // The same for a terminal known only by its class number; the name keeps its default.
  auto of_class = [](int terminal_class) {
    TerminalAnswers answers = answered(false, false);
    answers.terminal_class = terminal_class;
    return answers;
  };
  // An answer outweighs inherited variables. VTE_VERSION=7006 gives sextants with class 65 or with
  // no answers at all, but not with class 1. In the same way the name "tmux 3.3a" cancels
  // TERM=xterm-kitty, while a kitty name suffices with no variables set.
  const struct {
    std::vector<const char*> environment;
    TerminalAnswers answers;
    bool sextants;
  } cases[] = {
      {{"TERM=xterm-kitty"}, named("kitty(0.26.5)"), true},
      {{}, named("kitty(0.26.5)"), true},  // TERM unset, the name answered
      {{"TERM=xterm-256color", "KONSOLE_VERSION=221203"}, named("Konsole 22.12.3"), true},
      {{"TERM=foot"}, named("foot(1.13.1)"), true},
      {{"TERM=xterm", "XTERM_VERSION=XTerm(379)"}, named("XTerm(379)"), false},
      // A terminal started from kitty keeps its variables but names itself.
      {{"TERM=xterm-kitty", "KITTY_WINDOW_ID=1"}, named("tmux 3.3a"), false},
      {{"TERM=xterm-256color", "VTE_VERSION=7006"}, of_class(65), true},
      {{"TERM=xterm-256color", "VTE_VERSION=7006"}, TerminalAnswers{}, true},
      // qterminal started from a VTE terminal: another class of answer.
      {{"TERM=xterm-256color", "VTE_VERSION=7006"}, of_class(1), false},
      {{"TERM=rxvt-unicode-256color", "VTE_VERSION=7006"}, of_class(1), false},
      {{"TERM=mlterm", "MLTERM=3.9.0"}, of_class(63), false},
      {{"TERM=st-256color"}, of_class(6), false},
      {{"TERM=alacritty"}, of_class(6), false},
      {{"TERM=xterm-kitty"}, TerminalAnswers{}, true},  // not asked
      {{"TERM=tmux-256color", "TMUX=/tmp/tmux-0/default,1,0"}, of_class(1), false},
      {{"TERM=xterm-256color"}, TerminalAnswers{}, false},
  };
  for (const auto& c : cases) {
    std::vector<const char*> environment = c.environment;
    environment.push_back(nullptr);
    // One row has no variables, and back() on an empty vector is undefined, hence the test first.
    // The label comes from the row and not from the copy, whose last element is the null
    // terminator.
    const char* name = c.environment.empty() ? "no TERM" : c.environment.back();
    EXPECT_EQ(sextants_drawn(environment.data(), c.answers), c.sextants) << name;
    // Symbols are asked for outright so that kitty rows do not turn to images. The two-way
    // expectation holds because no row sets STY; GNU screen without a UTF-8 locale would get
    // kBlanks instead.
    EXPECT_EQ(choose_picture_mode(environment.data(), TerminalChoice::kSymbols, c.answers).symbols,
              c.sextants ? SymbolSet::kSextants : SymbolSet::kQuadrants)
        << name;
  }
}

// Plain xterm says nothing of 24-bit colour in its description, yet reads a colour back whole.
TEST(TerminalPicture, ATerminalThatSaysItShowsTrueColourGetsIt) {
  const char* const xterm[] = {"TERM=xterm", nullptr};
  TerminalAnswers answers = answered(false, false);
  EXPECT_NE(choose_picture_mode(xterm, TerminalChoice::kAuto, answers).colors,
            PictureColors::kTrueColor);
  // Only this flag changes between the two checks, so the gain in colours can come from nothing
  // else.
  answers.true_color = true;
  EXPECT_EQ(choose_picture_mode(xterm, TerminalChoice::kAuto, answers).colors,
            PictureColors::kTrueColor);
  // The answers still claim true colour here, yet GNU screen keeps its 16 colours: STY limits what
  // the answer can raise.
  const char* const screen[] = {"TERM=screen", "STY=1.pts-0.host", nullptr};
  EXPECT_EQ(choose_picture_mode(screen, TerminalChoice::kAuto, answers).colors, PictureColors::k16);
}

// Any one sign is enough: TERM beginning with tmux or screen, TMUX, or STY. The last two catch
// sessions where TERM names an ordinary terminal such as xterm.
TEST(TerminalPicture, MultiplexersAreKnownByTheirEnvironment) {
  const std::pair<std::vector<const char*>, bool> cases[] = {
      {{"TERM=tmux-256color"}, true},
      {{"TERM=screen.xterm-256color"}, true},
      {{"TERM=xterm-256color", "TMUX=/tmp/tmux-0/default,1,0"}, true},
      {{"TERM=xterm", "STY=123.pts-0.host"}, true},
      {{"TERM=xterm-256color"}, false},
      {{"TERM=xterm-kitty"}, false},
  };
  for (const auto& [variables, inside] : cases) {
    std::vector<const char*> environment = variables;
    environment.push_back(nullptr);
    EXPECT_EQ(inside_multiplexer(environment.data()), inside) << variables.back();
  }
}

// GNU screen started outside a UTF-8 locale drops every character beyond ASCII; the locale
// of its windows is the one it was started in. Elsewhere the locale does not matter.
TEST(TerminalPicture, ScreenOutsideAUtf8LocaleGetsBlanks) {
  // LC_ALL outranks LANG in both directions: LANG=C.UTF-8 with LC_ALL=POSIX gives blanks, and
  // LANG=C with LC_ALL=C.UTF-8 gives quadrants. No locale variable at all counts as not UTF-8, and
  // the spelling "utf8" is accepted as well as "UTF-8".
  const std::pair<std::vector<const char*>, SymbolSet> cases[] = {
      {{"TERM=screen", "STY=1.pts-0.host"}, SymbolSet::kBlanks},
      {{"TERM=screen", "STY=1.pts-0.host", "LANG=C"}, SymbolSet::kBlanks},
      {{"TERM=screen", "STY=1.pts-0.host", "LANG=en_GB.ISO-8859-15"}, SymbolSet::kBlanks},
      {{"TERM=screen", "STY=1.pts-0.host", "LANG=C.UTF-8", "LC_ALL=POSIX"}, SymbolSet::kBlanks},
      {{"TERM=screen", "STY=1.pts-0.host", "LANG=en_US.UTF-8"}, SymbolSet::kQuadrants},
      {{"TERM=screen", "STY=1.pts-0.host", "LC_CTYPE=de_DE.utf8"}, SymbolSet::kQuadrants},
      {{"TERM=screen", "STY=1.pts-0.host", "LANG=C", "LC_ALL=C.UTF-8"}, SymbolSet::kQuadrants},
      // TERM alone may be tmux calling itself screen, across ssh.
      {{"TERM=screen.xterm-256color"}, SymbolSet::kQuadrants},
      {{"TERM=tmux-256color", "TMUX=/tmp/tmux-0/default,1,0"}, SymbolSet::kQuadrants},
      {{"TERM=xterm-256color"}, SymbolSet::kQuadrants},
  };
  for (const auto& [variables, set] : cases) {
    std::vector<const char*> environment = variables;
    environment.push_back(nullptr);
    EXPECT_EQ(choose_picture_mode(environment.data(), TerminalChoice::kSymbols, TerminalAnswers{})
                  .symbols,
              set)
        << variables.back();
  }
}

TEST(TerminalPicture, MultiplexersAreAskedOnlyWhatTheyAnswerThemselves) {
  struct QuestionCase {
    std::vector<const char*> environment;
    // Inputs to questions_for. A known pixel size drops only the cell size question, as the
    // xterm-kitty row shows; passthrough reopens every question inside tmux.
    bool pixel_size_known, passthrough;
    // The questions expected. Inside a multiplexer without passthrough all four are false, while
    // an empty environment is treated like a terminal reached directly.
    bool kitty_images, cell_size, sixel_geometry, through_tmux;
  };
  const QuestionCase cases[] = {
      {{"TERM=xterm-256color"}, false, false, true, true, true, false},
      {{"TERM=xterm-kitty"}, true, false, true, false, true, false},
      {{"TERM=tmux-256color", "TMUX=/tmp/tmux-0/default,1,0"},
       false,
       false,
       false,
       false,
       false,
       false},
      // tmux passing sequences through: the terminal outside is asked everything.
      {{"TERM=tmux-256color", "TMUX=/tmp/tmux-0/default,1,0"}, false, true, true, true, true, true},
      {{"TERM=screen"}, false, false, false, false, false, false},
      // A terminal that calls itself dumb may answer all the same.
      {{"TERM=dumb"}, false, false, true, true, true, false},
      {{}, true, false, true, false, true, false},
  };
  for (const QuestionCase& c : cases) {
    std::vector<const char*> environment = c.environment;
    environment.push_back(nullptr);
    const char* name = c.environment.empty() ? "no TERM" : c.environment[0];
    const TerminalQuestions questions =
        questions_for(environment.data(), c.pixel_size_known, c.passthrough);
    EXPECT_EQ(questions.kitty_images, c.kitty_images) << name;
    EXPECT_EQ(questions.cell_size, c.cell_size) << name;
    EXPECT_EQ(questions.sixel_geometry, c.sixel_geometry) << name;
    EXPECT_EQ(questions.through_tmux, c.through_tmux) << name;
    // The name and the colours are asked wherever the images are: of the terminal itself.
    EXPECT_EQ(questions.name, c.kitty_images) << name;
    EXPECT_EQ(questions.true_color, c.kitty_images) << name;
  }
}

// Being in tmux takes more than its TERM: with tmux-256color alone, inside_tmux is false, yet
// images are still held back. With both TMUX and STY set, the session counts as GNU screen, so
// inside_tmux is false there too.
TEST(TerminalPicture, ImagesPassOnlyOutsideMultiplexersOrThroughTmux) {
  const struct {
    std::vector<const char*> environment;
    // The first is the input, the other two are the expected results.
    bool passthrough, inside_tmux, images_pass;
  } cases[] = {
      {{"TERM=xterm-256color"}, false, false, true},
      {{"TERM=tmux-256color", "TMUX=/tmp/tmux-0/default,1,0"}, false, true, false},
      {{"TERM=tmux-256color", "TMUX=/tmp/tmux-0/default,1,0"}, true, true, true},
      {{"TERM=screen.xterm-256color", "STY=123.pts-0.host"}, false, false, false},
      {{"TERM=screen", "TMUX=/tmp/tmux-0/default,1,0", "STY=123.pts-0.host"}, false, false, false},
      {{"TERM=tmux-256color"}, false, false, false},
  };
  for (const auto& c : cases) {
    std::vector<const char*> environment = c.environment;
    environment.push_back(nullptr);
    EXPECT_EQ(inside_tmux(environment.data()), c.inside_tmux) << c.environment.back();
    EXPECT_EQ(images_pass(environment.data(), c.passthrough), c.images_pass)
        << c.environment.back();
  }
}

// The next start is the later of 100 ms after the last start and five times the redraw's length
// after it. A redraw from 5 to 45 ms took 40 ms, so the next begins at 5 + 200 = 205 ms; one of 1
// ms is held to the 100 ms minimum. At 20 ms both rules give 100 ms.
TEST(TerminalPicture, RedrawsWhileDecodingTakeAFifthOfTheTimeAtMost) {
  // Nanoseconds in a millisecond. The 64-bit type is needed: 15000 ms is 15,000,000,000 ns, beyond
  // 32 bits.
  constexpr int64_t kMs = 1'000'000;
  const std::array<std::array<int64_t, 3>, 4> cases{{
      // started, finished, next start
      {0, 1 * kMs, 100 * kMs},  // cheap redraws: ten a second
      {0, 20 * kMs, 100 * kMs},
      {5 * kMs, 45 * kMs, 205 * kMs},  // dearer ones: four fifths of the time left to decoding
      {0, 3000 * kMs, 15000 * kMs},
  }};
  for (const auto& [started, finished, next] : cases) {
    // The failure message shows the redraw's length in nanoseconds, which tells the rows apart.
    EXPECT_EQ(next_redraw_ns(started, finished), next) << finished - started;
  }
}

}  // namespace
