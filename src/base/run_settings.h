// The settings of one run, filled once by argument intake and never changed afterwards.
#pragma once

#include <cstdint>
#include <string>

namespace kelvo {

struct RunSettings {
  std::string inputPath;
  std::string delimiter;
  std::string reportTarget;  // empty: no report
};

// The bytes the settings texts hold in the string space.
inline int64_t settingsBytes(const RunSettings& s) {
  return static_cast<int64_t>(s.inputPath.size() + s.delimiter.size() + s.reportTarget.size());
}

}  // namespace kelvo
