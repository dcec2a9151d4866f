#include "platform/process/host_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "platform/terminal/terminal_guard.h"
#include "pseudo_terminal.h"

namespace kelvo {
namespace {

// A quiet thread takes none of the signals another process or the terminal sends (they go to
// the thread that runs the screen), but a fault of its own reaches the handler that gives the
// terminal back: blocked, the system would end the process without running it.
TEST(QuietThread, TakesNoSignalButItsOwnFaults) {
  sigset_t blocked;
  startQuietThread([&] { pthread_sigmask(SIG_BLOCK, nullptr, &blocked); }).join();
  for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGWINCH, SIGCONT, SIGTSTP, SIGALRM})
    EXPECT_EQ(sigismember(&blocked, signal), 1) << signal;
  for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL})
    EXPECT_EQ(sigismember(&blocked, signal), 0) << signal;
}

// Reads a page the process may not read: SIGSEGV.
void readForbiddenPage() {
  void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (page == MAP_FAILED) std::_Exit(2);
  (void)*static_cast<volatile char*>(page);
}

// Reads a mapped page past the end of its file: SIGBUS.
void readPastMappedFile() {
  FILE* file = std::tmpfile();
  void* page =
      file == nullptr ? MAP_FAILED : mmap(nullptr, 4096, PROT_READ, MAP_SHARED, fileno(file), 0);
  if (page == MAP_FAILED) std::_Exit(2);
  (void)*static_cast<volatile char*>(page);
}

// A fault inside a quiet thread (one that reads a part of the input, say) ends the process by its
// signal with the terminal given back: the settings it had, the display's restore bytes.
TEST(QuietThread, AFaultInItGivesTheTerminalBack) {
  struct Case {
    int signal;
    void (*fault)();
  };
  for (const Case& c : {Case{SIGSEGV, readForbiddenPage}, Case{SIGBUS, readPastMappedFile}}) {
    PseudoTerminal terminal;
    ASSERT_TRUE(terminal.ready());
    const int fd = open(terminal.slavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    termios before{};
    ASSERT_EQ(tcgetattr(fd, &before), 0);
    EXPECT_EXIT(
        {
          takeTerminal(fd);
          armDisplayRestore(fd);
          installTerminalSignalHandlers();
          startQuietThread(c.fault).join();
        },
        ::testing::KilledBySignal(c.signal), "");
    termios after{};
    ASSERT_EQ(tcgetattr(fd, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag) << c.signal;
    EXPECT_EQ(after.c_iflag, before.c_iflag) << c.signal;
    EXPECT_NE(terminal.read(64).find("\x1b[?25h"), std::string::npos) << c.signal;
    close(fd);
  }
}

}  // namespace
}  // namespace kelvo
