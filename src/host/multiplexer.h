// tmux around the program: whether it passes sequences on to the terminal outside it, and
// those sequences wrapped so that it does.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Asks the tmux server that envp names (TMUX) whether this pane's allow-passthrough is on
// ("on" or "all"), running `tmux show-options -Apv allow-passthrough` with envp, for a second
// at most; false when tmux cannot be asked or says anything else.
bool tmux_allows_passthrough(const char* const* envp);

// Where this pane's top left corner is on the terminal outside tmux, in cells from 0: what is
// passed through goes where the outside terminal's cursor happens to be, so an image passed
// through comes with its own cursor placement. False when tmux cannot be asked.
bool tmux_pane_position(const char* const* envp, int* top, int* left);

// Whether tmux shows this pane (TMUX_PANE) now: its window is the one in front in its session,
// and a client is attached to that. False in *shown when not; false when tmux cannot be asked.
bool tmux_pane_shown(const char* const* envp, bool* shown);

// The terminals of the clients that show this pane's session (their ttys, such as
// /dev/pts/3): tmux passes nothing through from a pane it hides, so what must reach them then
// is written to them directly.
std::vector<std::string> tmux_client_terminals(const char* const* envp);

// What tmux reads as "pass this on": ESC P tmux; with every ESC of bytes doubled, then ST.
std::string tmux_passthrough(std::string_view bytes);
