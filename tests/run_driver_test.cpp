#include "run/run_driver.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>

#include "failing_allocation.h"
#include "fake_report_devices.h"
#include "memory_byte_source.h"
#include "memory_platform.h"
#include "run/record_loop.h"
#include "screen_text.h"

namespace kelvo {

std::atomic<bool> failNextAllocation = false;
std::atomic<int> allocationsFailed = 0;

namespace {

thread_local int allocationsBeforeFailure = -1;

}  // namespace

void failAllocationAfter(int allocations) { allocationsBeforeFailure = allocations; }
bool allocationFailurePending() { return allocationsBeforeFailure >= 0; }

}  // namespace kelvo

// Every allocation of the test program comes here, so that a test can make one fail.
void* operator new(std::size_t size) {
  if (kelvo::allocationsBeforeFailure >= 0 && kelvo::allocationsBeforeFailure-- == 0) {
    ++kelvo::allocationsFailed;
    throw std::bad_alloc();
  }
  if (kelvo::failNextAllocation.exchange(false)) {
    ++kelvo::allocationsFailed;
    throw std::bad_alloc();
  }
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

// Not inlined, so that the compiler does not pair this free with a new expression it sees.
[[gnu::noinline]] void operator delete(void* memory) noexcept { std::free(memory); }
[[gnu::noinline]] void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace kelvo {
namespace {

using screen_text::rowText;

// A report file that refuses every byte and then fails to close as well.
class BrokenReport final : public ByteSink {
 public:
  void write(std::string_view) override { raiseFailure(DEVICE_IO_ERROR); }
  void close() override { raiseFailure(DISK_FULL); }
};

// Input files held in memory; the report goes to a fake device. The host can be made to fail
// itself (no memory), or the report file to break.
class MemoryFiles final : public FileSystem {
 public:
  std::map<std::string, std::string, std::less<>> inputs;
  FakeDevice report;
  bool outOfMemory = false;
  bool brokenReport = false;

  bool inputPresent(std::string_view path) override { return inputs.contains(path); }
  std::unique_ptr<ByteSource> openInput(std::string_view path) override {
    if (outOfMemory) throw std::bad_alloc();
    return std::make_unique<MemoryByteSource>(inputs.find(path)->second, 4096);
  }
  std::unique_ptr<ByteSink> openReport(std::string_view) override {
    if (brokenReport) return std::make_unique<BrokenReport>();
    return std::make_unique<FakeDeviceWriter>(report, 57);
  }
};

// Runs `action` with standard output going to a file; returns its result and what it wrote.
std::pair<int, std::string> capturingStandardOutput(auto&& action) {
  FILE* file = std::tmpfile();
  std::fflush(stdout);
  int saved = dup(STDOUT_FILENO);
  dup2(fileno(file), STDOUT_FILENO);
  int result = action();
  dup2(saved, STDOUT_FILENO);
  close(saved);
  std::string written;
  std::rewind(file);
  for (int c; (c = std::fgetc(file)) != EOF;) written += static_cast<char>(c);
  std::fclose(file);
  return {result, written};
}

struct RunDriverTest : testing::Test {
  MemoryDisplay display;
  MemoryKeyboard keyboard{display};
  MemoryFiles files;
  FakePorts ports;
  FixedClock clock;
  Platform platform{display, keyboard, files, ports, clock};
  kelvo::Run run{platform};

  RunDriverTest() {
    startConsole(run.console, 25, 1, 1);
    files.inputs["DATA.TXT"] = "ab,c\r\n\"x,y\",,zzz\r\nq\r\n";
  }
  int runWith(std::vector<const char*> args) {
    args.insert(args.begin(), "kelvo");
    return runProgram(run, static_cast<int>(args.size()), args.data());
  }
};

TEST_F(RunDriverTest, YesAnswersAreYAndTheExtendedKeysThatUpperCaseToY) {
  struct Case {
    std::string key;
    bool yes;
  };
  const Case cases[] = {{"Y", true},           {"y", true},          {"\x98", true},
                        {{'\0', 0x59}, true},  {{'\0', 0x79}, true}, {{'\0', '\x98'}, true},
                        {"N", false},          {"\r", false},        {"\x1b", false},
                        {{'\0', 0x3b}, false}, {"", false}};
  for (const Case& c : cases) EXPECT_EQ(isYesAnswer(c.key), c.yes) << int(c.key[0]);
}

TEST_F(RunDriverTest, AQuitAnsweredYesStopsAfterTheRecordInProgressAndStillReports) {
  keyboard.keys = {"", "x", "y"};
  EXPECT_EQ(runWith({"data.txt", ",", "out.txt"}), 0);
  EXPECT_EQ(run.recordsRead, 2);
  EXPECT_EQ(rowText(run.console, 3).substr(0, 15), "    Record:   2");
  EXPECT_NE(files.report.received.find("Records Read:        2\r\n"), std::string::npos);
  EXPECT_TRUE(files.report.closed);
}

TEST_F(RunDriverTest, TheEndOfRedirectedInputAnswersNoAndTheRunGoesOn) {
  keyboard.keys = {"x"};
  EXPECT_EQ(runWith({"data.txt", ","}), 0);
  EXPECT_EQ(run.recordsRead, 3);
  EXPECT_EQ(rowText(run.console, 23), "");
}

TEST_F(RunDriverTest, AHostFailureEndsWithThePlainFailureReport) {
  files.outOfMemory = true;
  auto [status, written] = capturingStandardOutput([&] { return runWith({"data.txt", ","}); });
  EXPECT_EQ(status, 255);
  EXPECT_EQ(written, "\r\nOut of memory in module KELVO21  at address 1000:0040\r\n");
  EXPECT_EQ(display.finishes, 1);
}

TEST_F(RunDriverTest, AFailureWhileTheTrapClosesFilesEndsWithThePlainFailureReport) {
  files.brokenReport = true;
  auto [status, written] = capturingStandardOutput([&] {
    return runWith({"data.txt", ",", "out.txt"});
  });
  EXPECT_EQ(status, 255);
  EXPECT_EQ(written, "\r\nDisk full in module KELVO21  at address 1000:00B0\r\n");
  EXPECT_EQ(rowText(run.console, 23), "ERROR:  Device I/O error");
}

// A keyboard without keys that makes the program's next allocation fail at its n-th poll, after
// the n-th record.
class MemoryRunsOutAtPoll final : public Keyboard {
 public:
  explicit MemoryRunsOutAtPoll(int poll) : pollsLeft_(poll) {}
  std::string pollKey() override {
    if (--pollsLeft_ == 0) failNextAllocation = true;
    return "";
  }
  std::string waitKey() override { return ""; }

 private:
  int pollsLeft_;
};

// Memory runs out while the record loop draws its last screen, at the end of the input or on a
// failure's way to the trap: the plain failure report, status 255 (not an abort).
TEST_F(RunDriverTest, MemoryRunningOutWhileTheLastScreenIsDrawnEndsWithThePlainFailureReport) {
  for (const char* input : {"ab,c,d\r\nx,y\r\n", "ab,c,d\r\nx,y\r\n\"q\r\n"}) {
    MemoryRunsOutAtPoll keyboard(2);
    Platform platform{display, keyboard, files, ports, clock};
    kelvo::Run run{platform};
    startConsole(run.console, 25, 1, 1);
    files.inputs["DATA.TXT"] = input;
    allocationsFailed = 0;
    const char* args[] = {"kelvo", "data.txt", ","};
    auto [status, written] = capturingStandardOutput([&] { return runProgram(run, 3, args); });
    EXPECT_EQ(allocationsFailed, 1) << input;
    EXPECT_EQ(status, 255) << input;
    EXPECT_EQ(written, "\r\nOut of memory in module KELVO21  at address 1000:0050\r\n") << input;
  }
}

// Memory runs out at each allocation of the run's thread in turn while a large input is read in
// parts, the starting of the other threads among them: the run ends with the plain failure
// report, or goes on as if nothing happened (a part's summary that failed is read in order), and
// never aborts with a started thread left unjoined.
TEST_F(RunDriverTest, MemoryRunningOutAnywhereInAPartedRunEndsWithThePlainFailureReport) {
  std::string input;
  for (int i = 0; i < 300; ++i) input += "ab,c\r\n";
  files.inputs["DATA.TXT"] = input;
  for (int allocations = 0;; ++allocations) {
    Platform platform{display, keyboard, files, ports, clock, false, false, PartPlan{100, 4}};
    kelvo::Run run{platform};
    startConsole(run.console, 25, 1, 1);
    const char* args[] = {"kelvo", "data.txt", ","};
    failAllocationAfter(allocations);
    auto [status, written] = capturingStandardOutput([&] { return runProgram(run, 3, args); });
    const bool failed = !allocationFailurePending();
    failAllocationAfter(-1);
    if (status == 0) {
      EXPECT_EQ(run.recordsRead, 300) << allocations;
    } else {
      EXPECT_EQ(status, 255) << allocations;
      EXPECT_NE(written.find("Out of memory"), std::string::npos) << allocations;
    }
    if (!failed) break;
  }
}

}  // namespace
}  // namespace kelvo
