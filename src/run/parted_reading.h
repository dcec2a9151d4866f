// Reading a large input file in parts, on every processor the process may use, to exactly the
// result of reading it in order.
//
// The thread that runs the screen takes the parts in order. A part that no other thread has
// taken it reads itself with the record loop; a part another thread has summarised ahead it
// merges (part_summary.h), so the counter and the table jump by whole parts and every screen
// shown is one that reading in order passes through. What depends on everything before a part
// is decided in order, and a part whose result could depend on it is read again: one that
// failed alone (the failure then falls at its own place), one whose string space use could
// fail beside the texts held before it, and one with a length or field count past what the
// screen shows within its field (shortened texts leave tails that only reading in order gives).
// Parts after the one where the input ends (a 1Ah, or the physical end) are not used; a summary
// that met the physical end of a file grown since is read again in order. While keys from
// redirected input may still come, every part is read in order: each poll there takes a byte,
// so every record must be followed by its own.
#pragma once

#include <string_view>

#include "platform/file_system/byte_source.h"
#include "run/part_plan.h"
#include "run/record_loop.h"

namespace kelvo {

// Whether `input` is read in parts with `plan`: it must be a file whose size is known and
// readable at any place, of at least two parts, with more than one thread to read them.
bool readsInParts(const PartPlan& plan, const ByteSource& input);

// runRecordLoop over `input` in parts, the other threads summarising parts ahead of the loop's
// own. A key asks the quit question at once, with the other threads held until it is answered
// (their searches for a part's start or end included); a yes stops at the records merged or read
// so far. When it returns or raises, the other threads have ended.
void runPartedLoop(RecordLoop& loop, ByteSource& input, const PartPlan& plan);

}  // namespace kelvo
