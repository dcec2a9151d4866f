/*
 * Takes one real-time reading and splits it into local fields, so the hundredths and seconds come
 * from the same instant.
 */
#include "platform/process/host_clock.h"

#include <ctime>

namespace kelvo {

ClockReading HostClock::now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  ClockReading r;
  r.year = local.tm_year + 1900;
  r.month = local.tm_mon + 1;
  r.day = local.tm_mday;
  r.hour = local.tm_hour;
  r.minute = local.tm_min;
  r.second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second reads as :59
  // For example, 999,999,999 ns gives 99.
  r.hundredths = static_cast<int>(ts.tv_nsec / 10'000'000);
  return r;
}

}  // namespace kelvo
