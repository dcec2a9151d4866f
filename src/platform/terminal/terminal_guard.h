// The terminal's own settings, held for the whole run and given back on every way out: normal
// end, failure, and the signals another process or the terminal may send.
#pragma once

#include <string_view>

namespace kelvo {

// Saves the settings of the terminal at `fd` and puts it into the program's key mode: no echo,
// no line editing, Ctrl+C, Ctrl+Z, Ctrl+\ and Ctrl+S arriving as keys, reads that never wait,
// Enter as CR. Output settings stay as they are. False when `fd` is no terminal.
bool takeTerminal(int fd);

// The live display runs on the terminal at `fd`: the way out also resets the colours and the
// scroll region there and shows the cursor where it stands.
void armDisplayRestore(int fd);

// The display has handed the terminal back itself: the way out only restores the settings.
void disarmDisplayRestore();

// Whether the way out ends the line first (the cursor's row holds text), so that the shell's
// prompt comes below the screen.
void setLineEndOnRestore(bool lineEnd);

// Gives the terminal back for good: the display's restore bytes when armed (the line end at most
// once), then the saved settings. Async-signal-safe; harmless to call again.
void restoreTerminal();

// Installs the handlers, leaving alone any signal the process was started ignoring:
// SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGABRT and the fault signals restore the terminal
// and then end the process by the same signal (exit status 128 + signal); SIGTSTP restores and
// stops; SIGCONT takes the terminal back and asks for a repaint; SIGWINCH asks for a repaint.
void installTerminalSignalHandlers();

// True once after each resize or return from a stop.
bool takeRepaintRequest();

// Writes every byte to `fd`, retrying short and interrupted writes; gives up on an error.
// Async-signal-safe.
void writeTerminalBytes(int fd, std::string_view bytes);

}  // namespace kelvo
