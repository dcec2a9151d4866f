/*
 * Cuts a line whose quotes pair into field lengths. Each field end is gathered as a doubled place
 * with a mark bit, and each pair of neighbouring places is then turned into a length written into
 * the cut's slots. Both functions return false when the quotes do not pair, before the cut or held
 * is changed. The AVX-512 version collects the places in lanes and hands the line to the plain
 * version once they fill.
 */
#include "analysis/paired_quote_cut.h"

#include <bit>

#include "analysis/paired_quotes.h"

namespace kelvo {

bool cutPairedQuotesPlain(const ClassifiedText& line, FieldCut& cut, uint32_t* stops,
                          int64_t& held) {
  QuotePairing pairing(line);
  stops[0] = startPlace(line);
  uint32_t* stop = stops + 1;
  while (pairing.more()) {
    const uint32_t base = pairing.base();
    const PairedWord word = pairing.next();
    // Each end is stored as twice its place plus one when it follows a closing quote, so one
    // number carries both.
    for (uint64_t bits = word.ends; bits != 0; bits &= bits - 1) {
      const auto at = static_cast<unsigned>(std::countr_zero(bits));
      *stop++ = base + 2 * at + static_cast<uint32_t>((word.afterClose >> at) & 1);
    }
  }
  // Unpaired quotes leave the cut untouched, though stops has already been written.
  if (!pairing.paired()) return false;
  const bool lastField = hasLastField(line, stop[-1], stop != stops + 1);
  *stop = endPlace(line);
  stop += static_cast<int>(lastField);
  const auto count = static_cast<int32_t>(stop - stops - 1);
  int32_t* const length = cut.first;
  int32_t replaced = 0;
  int32_t kept = 0;
  for (int32_t i = 0; i < count; ++i) {
    // Places count modulo 2^31 (the start stands for -1 for a line at the start of its buffer).
    const int32_t from = static_cast<int32_t>(stops[i]) >> 1;
    const auto to = static_cast<int32_t>(stops[i + 1]);
    // The lengths being overwritten are added to cut.replaced, and the new ones to held.
    replaced += length[i];
    // A field from a stop at 3 to a marked end at 10 (to = 21) gives 10 - 3 - 1 - 2 = 4, which
    // drops its two quotes.
    length[i] = (to >> 1) - from - 1 - 2 * (to & 1);
    kept += length[i];
  }
  cut.replaced += replaced;
  cut.next = cut.first + count;
  held = kept;
  return true;
}

#if defined(__x86_64__)

[[gnu::target(KELVO_AVX512_TARGET)]] bool cutPairedQuotesAvx512(const ClassifiedText& line,
                                                                FieldCut& cut, uint32_t* stops,
                                                                int64_t& held) {
  PairedLanes lanes = startPairedLanes(line);
  QuotePairing pairing(line);
  while (pairing.more()) {
    addWordPlaces(lanes, pairing);
    // The last field takes a lane too.
    if (lanes.count >= PairedLanes::LANES) return cutPairedQuotesPlain(line, cut, stops, held);
  }
  if (!pairing.paired()) return false;
  takePairedGaps(line, lanes, cut, held);
  return true;
}

#endif

}  // namespace kelvo
