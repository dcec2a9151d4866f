/*
 * Tests HostPorts against a temporary directory that stands in for /dev. Each test plants symlinks
 * to real devices (/dev/null, /dev/full, a pseudo-terminal) or to nothing, opens a printer, serial
 * line or console output, and checks either the bytes that arrive or the code that failureOf
 * reports. The serial test reads the line's termios through its own descriptor before, while and
 * after HostPorts holds the port, to see the settings taken and then given back. The console tests
 * point standard output at a pipe or /dev/full with dup2 for the life of a StandardOutputTo.
 */
#include "platform/devices/ports.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "failure_of.h"
#include "pseudo_terminal.h"

namespace kelvo {
namespace {

namespace fs = std::filesystem;

// A device directory of links standing in for /dev.
class HostPortsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep parallel test processes, and the tests within one
    // process, from sharing a directory.
    directory_ = fs::temp_directory_path() /
                 ("kelvo_ports_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears whatever a crashed earlier run left under the same name, so that create_symlink in
    // link never meets an existing entry.
    fs::remove_all(directory_);
    fs::create_directories(directory_ / "usb");
  }
  void TearDown() override { fs::remove_all(directory_); }

  // The target need not exist; a dangling link is how a port with no device behind it is set up.
  void link(const std::string& name, const std::string& target) {
    fs::create_symlink(target, directory_ / name);
  }
  HostPorts ports() { return HostPorts(directory_.string()); }

  fs::path directory_;
};

// Printer 2 finds both usb/lp1 and lp1 here, and the write succeeds only if the usb node to
// /dev/null was taken over lp1 to /dev/full; the second close must not fail.
TEST_F(HostPortsTest, PrinterTakesTheUsbNodeBeforeTheParallelOne) {
  link("usb/lp1", "/dev/null");
  link("lp1", "/dev/full");  // would refuse every byte
  HostPorts host = ports();
  auto printer = host.openPrinter(2);
  printer->write("Log of:  \r\n");
  printer->close();
  printer->close();
}

TEST_F(HostPortsTest, PrinterThatRefusesAByteIsUnavailable) {
  link("lp2", "/dev/full");
  HostPorts host = ports();
  auto printer = host.openPrinter(3);
  // /dev/full refuses every write, so the first byte already gives code 68.
  EXPECT_EQ(failureOf([&] { printer->write("x"); }), 68);
  printer->close();  // already closed by the failure: nothing left to do
}

TEST_F(HostPortsTest, PortWithoutACharacterDeviceIsAbsent) {
  // A regular file, a dangling link and no entry at all each count as no port: lp0 is a file, lp1
  // and ttyS0 are missing, ttyS1 points nowhere.
  std::ofstream(directory_ / "lp0") << "a regular file";
  link("ttyS1", "/nonexistent/ttyS1");
  HostPorts host = ports();
  EXPECT_EQ(failureOf([&] { host.openPrinter(1); }), 68);
  EXPECT_EQ(failureOf([&] { host.openPrinter(2); }), 68);
  EXPECT_EQ(failureOf([&] { host.openSerial(1, "9600"); }), 68);
  EXPECT_EQ(failureOf([&] { host.openSerial(2, ""); }), 68);
}

TEST_F(HostPortsTest, SerialSettingsAreReadBeforeThePortIsLookedFor) {
  HostPorts host = ports();
  // No ttyS0 exists, which would give 68, so getting 64 for the bad settings shows they are parsed
  // before the lookup.
  EXPECT_EQ(failureOf([&] { host.openSerial(1, "9600,Q"); }), 64);
}

TEST_F(HostPortsTest, CharacterDeviceThatIsNoSerialLineIsAbsent) {
  // /dev/null is a character device but not a terminal, so the serial port is still refused with
  // 68.
  link("ttyS0", "/dev/null");
  HostPorts host = ports();
  EXPECT_EQ(failureOf([&] { host.openSerial(1, ""); }), 68);
}

// The settings a terminal device holds, read through a descriptor of its own.
termios settingsOf(const std::string& path) {
  termios line{};
  // O_NOCTTY keeps the test process from taking the pseudo-terminal as its controlling terminal; a
  // separate descriptor lets the settings be read while HostPorts holds the port.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY);
  EXPECT_GE(fd, 0) << path;
  EXPECT_EQ(tcgetattr(fd, &line), 0) << path;
  ::close(fd);
  return line;
}

TEST_F(HostPortsTest, SerialLineGetsItsSettingsAndBytesUnchanged) {
  PseudoTerminal line;
  ASSERT_TRUE(line.ready());
  link("ttyS1", line.slavePath());
  const termios before = settingsOf(line.slavePath());
  // These preconditions make sure the line does not already hold the values the port should set,
  // so the later checks prove a change.
  ASSERT_NE(cfgetospeed(&before), speed_t{B2400});
  ASSERT_NE(before.c_oflag & OPOST, 0u);
  HostPorts host = ports();
  auto serial = host.openSerial(2, "2400,e,7,2");

  // A pseudo-terminal keeps its own frame (8 bits, no parity), so only the speed and the
  // output processing show.
  const termios taken = settingsOf(line.slavePath());
  EXPECT_EQ(cfgetospeed(&taken), speed_t{B2400});
  EXPECT_EQ(taken.c_oflag & OPOST, 0u);

  serial->write("AB\rC\nD");
  serial->close();
  // With output processing off, the carriage return and newline arrive as written, six bytes in
  // all.
  EXPECT_EQ(line.read(6), "AB\rC\nD");
  // Closing the port gives back the speed and output flags the line had before it was opened.
  const termios after = settingsOf(line.slavePath());
  EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
  EXPECT_EQ(after.c_oflag, before.c_oflag);
}

// Standard output sent elsewhere for the life of the object.
class StandardOutputTo {
 public:
  // saved_ keeps a duplicate of the old standard output for the destructor to restore; stdout is
  // flushed first so text buffered for the old target does not end up in the new one.
  explicit StandardOutputTo(int fd) : saved_(::dup(STDOUT_FILENO)) {
    std::fflush(stdout);
    ::dup2(fd, STDOUT_FILENO);
  }
  ~StandardOutputTo() {
    ::dup2(saved_, STDOUT_FILENO);
    ::close(saved_);
  }

 private:
  int saved_;
};

TEST(HostConsoleOutput, BytesGoStraightToStandardOutput) {
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  {
    StandardOutputTo redirected(pipeEnds[1]);
    HostPorts host;
    auto console = host.openConsoleOutput();
    console->write("Log of:  \r\n\x0c");
    console->close();
  }
  ::close(pipeEnds[1]);
  char got[32] = {};
  // 12 is the length of the text: "Log of:" is 7, two spaces make 9, CR LF make 11 and the form
  // feed 12; the writing end was closed first so the pipe holds nothing more.
  EXPECT_EQ(::read(pipeEnds[0], got, sizeof got), 12);
  ::close(pipeEnds[0]);
  EXPECT_EQ(std::string(got), "Log of:  \r\n\x0c");
}

TEST(HostConsoleOutput, OnTheDisplayTheConsoleTakesTheBytes) {
  // With the display as console output there is no byte device to open, so openConsoleOutput
  // returns null.
  HostPorts host(ConsoleOutput::Display);
  EXPECT_EQ(host.openConsoleOutput(), nullptr);
}

TEST(HostConsoleOutput, RefusedByteIsADeviceError) {
  const int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  int code = 0;
  {
    StandardOutputTo redirected(full);
    HostPorts host;
    auto console = host.openConsoleOutput();
    // A refused byte on standard output gives 57, not the 68 that printers and serial ports give.
    code = failureOf([&] { console->write("x"); });
  }
  ::close(full);
  EXPECT_EQ(code, 57);
}

}  // namespace
}  // namespace kelvo
