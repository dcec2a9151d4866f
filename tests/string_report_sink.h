// A report sink for tests: items as they are and CR LF line ends, gathered in a string.
#pragma once

#include <string>
#include <string_view>

#include "output/report_lines.h"

namespace kelvo {

class StringReportSink final : public ReportSink {
 public:
  void item(std::string_view text, bool /*fromTemplate*/) override { bytes.append(text); }
  void lineEnd() override { bytes.append("\r\n"); }
  std::string bytes;
};

}  // namespace kelvo
