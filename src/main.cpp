// kelvo: measures the field sizes of a delimited text file.
#include <csignal>
#include <cstdio>
#include <new>

#include "platform/devices/ports.h"
#include "platform/file_system/dos_file_system.h"
#include "platform/process/host_clock.h"
#include "platform/process/host_process.h"
#include "platform/terminal/console_platform.h"
#include "run/line_end_advice.h"
#include "run/run_driver.h"

#ifdef KELVO_FORCED_PARTS
#include <cstdlib>

// The test build's seam: the first two arguments force the part size and the thread count.
kelvo::PartPlan partPlan(int& argc, char**& argv) {
  if (argc < 3) std::exit(2);
  const kelvo::PartPlan plan{std::strtoll(argv[1], nullptr, 10),
                             static_cast<int>(std::strtol(argv[2], nullptr, 10))};
  argc -= 2;
  argv += 2;
  argv[0] = argv[-2];
  return plan;
}
#else
kelvo::PartPlan partPlan(int&, char**&) { return {.threads = kelvo::usableProcessors()}; }
#endif

int main(int argc, char** argv) {
  const kelvo::PartPlan parts = partPlan(argc, argv);
  // Write errors arrive as errors, never as signals that kill the run mid-report.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    kelvo::ConsolePlatform console = kelvo::openConsolePlatform();
    kelvo::DosFileSystem fileSystem;
    kelvo::HostPorts ports(console.outputIsConsole ? kelvo::ConsoleOutput::Display
                                                   : kelvo::ConsoleOutput::StandardOutput);
    kelvo::HostClock clock;
    kelvo::Platform platform{
        *console.display,       *console.keyboard,       fileSystem, ports, clock,
        console.inputIsConsole, console.outputIsConsole, parts};
    kelvo::Run run(platform);
    kelvo::startConsole(run.console, console.rows, console.cursorRow, console.cursorColumn);
    int status = kelvo::runProgram(run, argc, argv);
    console.display->finish(run.console);
    const std::string_view advice = kelvo::lineEndAdvice(run, status);
    if (!advice.empty()) std::fwrite(advice.data(), 1, advice.size(), stderr);
    return status;
  } catch (const std::bad_alloc&) {
    std::fputs("\r\nOut of memory\r\n", stdout);
    return 255;
  }
}
