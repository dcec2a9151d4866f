#include "platform/terminal/terminal_guard.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/process/host_process.h"

namespace kelvo {

namespace {

// Shared with the signal handlers, so plain values written before the handlers can see them.
volatile sig_atomic_t gTerminalFd = -1;  // terminal whose settings are saved
volatile sig_atomic_t gHeld = 0;         // the program holds it (a stop gives it back for a while)
volatile sig_atomic_t gDisplayFd = -1;   // terminal the live display runs on
volatile sig_atomic_t gLineEnd = 0;
volatile sig_atomic_t gRepaint = 0;
termios gOriginal;
termios gKeyMode;

// Default colours; save the cursor, whole screen as scroll region (which homes the cursor),
// back to the saved cursor; cursor shown.
constexpr std::string_view RESTORE_BYTES =
    "\x1b[0m\x1b"
    "7\x1b[r\x1b"
    "8\x1b[?25h";

// Besides FAULT_SIGNALS, which end the process too.
constexpr int ENDING_SIGNALS[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGABRT};

void install(int signal, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

bool startedIgnored(int signal) {
  struct sigaction current {};
  sigaction(signal, nullptr, &current);
  return current.sa_handler == SIG_IGN;
}

// The display's restore bytes when armed (the line end at most once), then the saved settings.
void giveBack() {
  int savedErrno = errno;
  int display = gDisplayFd;
  if (display >= 0) {
    writeTerminalBytes(display, RESTORE_BYTES);
    if (gLineEnd) writeTerminalBytes(display, "\r\n");
    gLineEnd = 0;
  }
  if (gTerminalFd >= 0) tcsetattr(gTerminalFd, TCSANOW, &gOriginal);
  errno = savedErrno;
}

// Key mode again after a stop, and a full repaint of the display.
void takeBack() {
  if (gHeld && gTerminalFd >= 0) tcsetattr(gTerminalFd, TCSANOW, &gKeyMode);
  gRepaint = 1;
}

void onEndingSignal(int signal) {
  restoreTerminal();
  // Blocked while this handler runs: delivered with its default action as the handler returns.
  std::signal(signal, SIG_DFL);
  raise(signal);
}

void installEnding(int signal) {
  if (!startedIgnored(signal)) install(signal, onEndingSignal, 0);
}

void onStop(int) {
  int savedErrno = errno;
  giveBack();
  std::signal(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  // The process stops here until it is continued (the system drops the stop when no shell
  // could continue it); either way the program goes on with the terminal taken back.
  raise(SIGTSTP);
  install(SIGTSTP, onStop, SA_RESTART);
  takeBack();
  errno = savedErrno;
}

void onContinue(int) {
  int savedErrno = errno;
  takeBack();
  errno = savedErrno;
}

void onResize(int) { gRepaint = 1; }

}  // namespace

bool takeTerminal(int fd) {
  termios settings;
  if (tcgetattr(fd, &settings) != 0) return false;
  gOriginal = settings;
  settings.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  settings.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
  settings.c_cc[VMIN] = 0;
  settings.c_cc[VTIME] = 0;
  gKeyMode = settings;
  gTerminalFd = fd;
  gHeld = 1;
  return tcsetattr(fd, TCSANOW, &settings) == 0;
}

void armDisplayRestore(int fd) { gDisplayFd = fd; }

void disarmDisplayRestore() { gDisplayFd = -1; }

void setLineEndOnRestore(bool lineEnd) { gLineEnd = lineEnd ? 1 : 0; }

void restoreTerminal() {
  gHeld = 0;
  giveBack();
}

void installTerminalSignalHandlers() {
  for (int signal : ENDING_SIGNALS) installEnding(signal);
  for (int signal : FAULT_SIGNALS) installEnding(signal);
  if (!startedIgnored(SIGTSTP)) install(SIGTSTP, onStop, SA_RESTART);
  install(SIGCONT, onContinue, SA_RESTART);
  install(SIGWINCH, onResize, SA_RESTART);
}

bool takeRepaintRequest() {
  if (!gRepaint) return false;
  gRepaint = 0;
  return true;
}

void writeTerminalBytes(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace kelvo
