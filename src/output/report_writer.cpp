#include "output/report_writer.h"

#include "output/report_lines.h"
#include "platform/process/clock.h"

namespace kelvo {

void writeReport(ReportContext& context) {
  context.openTarget = openReportTarget(context.settings.reportTarget, context.fileSystem,
                                        context.ports, context.console);
  // One reading for both texts, so that midnight cannot pair one day's date with the next
  // day's time.
  const ClockReading reading = context.clock.now();
  writeReportLines(*context.openTarget, context.settings, context.recordsRead, context.table,
                   reading);
  closeReportTarget(context.openTarget);
}

void closeReportTarget(std::unique_ptr<ReportTarget>& target) {
  if (!target) return;
  const std::unique_ptr<ReportTarget> closing = std::move(target);
  closing->close();
}

}  // namespace kelvo
