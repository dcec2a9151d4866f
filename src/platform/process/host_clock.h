// The host's clock: local time (TZ), hundredths from the real-time clock.
#pragma once

#include "platform/process/clock.h"

namespace kelvo {

class HostClock : public Clock {
 public:
  ClockReading now() override;
};

}  // namespace kelvo
