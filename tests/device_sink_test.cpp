#include "platform/devices/device_sink.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include "failure_of.h"
#include "interrupted_pipe.h"

namespace kelvo {
namespace {

FailureCode deviceIoError(int) { return DEVICE_IO_ERROR; }

// A window resize or SIGCONT while a report goes to a terminal, printer or serial line cuts the
// write short; the rest follows and nothing fails.
TEST(DeviceSink, AWriteCutShortByASignalGoesOnWithTheRest) {
  const std::string report = largeText();
  int code = -1;
  const std::string got = throughInterruptedPipe([&](int fd) {
    std::unique_ptr<ByteSink> sink = deviceSink(fd, deviceIoError);
    code = failureOf([&] {
      sink->write(report);
      sink->close();
    });
  });
  EXPECT_EQ(code, 0);
  EXPECT_EQ(got.size(), report.size());
  EXPECT_TRUE(got == report);
}

TEST(DeviceSink, ARefusedWriteClosesAndRaisesWhatTheDeviceMeans) {
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  std::unique_ptr<ByteSink> sink =
      deviceSink(full, [](int error) { return error == ENOSPC ? OUT_OF_PAPER : DEVICE_FAULT; });
  EXPECT_EQ(failureOf([&] { sink->write("x"); }), 27);
  EXPECT_EQ(fcntl(full, F_GETFD), -1);  // closed
  EXPECT_EQ(failureOf([&] { sink->write("x"); }), 0);
  EXPECT_EQ(failureOf([&] { sink->close(); }), 0);
}

}  // namespace
}  // namespace kelvo
