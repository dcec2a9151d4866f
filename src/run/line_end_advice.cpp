#include "run/line_end_advice.h"

#include "base/failure.h"
#include "run/run_driver.h"

namespace kelvo {

std::string_view lineEndAdvice(const Run& run, int status) {
  if (status != ILLEGAL_FUNCTION_CALL || !run.reader.longLineHeldLineFeed) return {};
  // Each line fits an 80-column terminal; the new name is a DOS name, so it can be given as is.
  return "kelvo: records end at CR or CR LF; this file's lines seem to end with LF alone.\n"
         "Convert it first, for example: sed 's/$/\\r/' data.csv > crlf.csv\n";
}

}  // namespace kelvo
