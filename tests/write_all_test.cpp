/*
 * Checks that writeAll keeps writing after a signal cuts a write short, returns the errno of a
 * refused write (ENOSPC from /dev/full, EPIPE from a pipe with no reader), and returns 0 for empty
 * text.
 */
#include "base/write_all.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "interrupted_pipe.h"

namespace kelvo {
namespace {

TEST(WriteAll, AWriteCutShortByASignalGoesOnWithTheRest) {
  const std::string text = largeText();
  // -2 is neither 0 nor an errno, so the check fails if writeAll never ran.
  int result = -2;
  const std::string got = throughInterruptedPipe([&](int fd) {
    result = writeAll(fd, text);
    close(fd);
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(got.size(), text.size());
  EXPECT_TRUE(got == text);
}

TEST(WriteAll, ARefusedWriteGivesItsError) {
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  EXPECT_EQ(writeAll(full, "x"), ENOSPC);
  close(full);

  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);
  struct sigaction ignored {
  }, earlier{};
  ignored.sa_handler = SIG_IGN;
  // With SIGPIPE ignored, writing to the readerless pipe fails with EPIPE instead of ending the
  // process.
  sigaction(SIGPIPE, &ignored, &earlier);
  EXPECT_EQ(writeAll(ends[1], "x"), EPIPE);
  sigaction(SIGPIPE, &earlier, nullptr);
  close(ends[1]);
}

// A descriptor of -1 passes only if empty text never reaches a write.
TEST(WriteAll, NothingToWriteWritesNothing) { EXPECT_EQ(writeAll(-1, ""), 0); }

}  // namespace
}  // namespace kelvo
