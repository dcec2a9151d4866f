// The host services a run uses, gathered so the run driver can be given real or memory ones.
#pragma once

#include "run/part_plan.h"

namespace kelvo {

class Display;
class Keyboard;
class FileSystem;
class Ports;
class Clock;

struct Platform {
  Display& display;
  Keyboard& keyboard;
  FileSystem& fileSystem;
  Ports& ports;
  Clock& clock;
  // Standard input and output are the console (a terminal): only then the program pauses for
  // "Press any key to return to system".
  bool inputIsConsole = false;
  bool outputIsConsole = false;
  PartPlan parts{};
};

}  // namespace kelvo
