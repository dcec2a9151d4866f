// Where the run stands: the plain failure report names it as the failing step's location.
#pragma once

#include <cstdint>

namespace kelvo {

enum class RunStep : uint16_t {
  Starting = 0x0010,
  TakingArguments = 0x0020,
  CheckingPresence = 0x0030,
  OpeningInput = 0x0040,
  Reading = 0x0050,
  Splitting = 0x0060,
  Drawing = 0x0070,
  Asking = 0x0080,
  Finishing = 0x0090,
  Reporting = 0x00A0,
  Trapping = 0x00B0,
};

}  // namespace kelvo
