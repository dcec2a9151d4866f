// The paired-quote cut: a line at a one-byte delimiter other than the double quote, whose
// quotes all pair up at field edges (paired_quotes.h), cut a mask word at a time with no test
// per field.
#pragma once

#include <cstdint>

#include "analysis/classified_text.h"
#include "analysis/field_cut.h"

namespace kelvo {

// Cuts `line` (not empty) into `cut` and sets `held` to the bytes its fields hold, using `stops`
// (cutRoom entries) as working room. Returns false, with nothing changed, for any other line: a
// quote inside a field, a delimiter just before a closing quote, a quote left open.
using PairedQuoteCut = bool (*)(const ClassifiedText& line, FieldCut& cut, uint32_t* stops,
                                int64_t& held);

// The places of the field ends gathered bit by bit, and the gaps taken in a loop over them.
bool cutPairedQuotesPlain(const ClassifiedText& line, FieldCut& cut, uint32_t* stops,
                          int64_t& held);

#if defined(__x86_64__)
// AVX-512 with VBMI2: a mask word's field ends compressed into vector lanes at once, and a line
// of up to 16 fields cut in one register with no loop over them; longer lines take the plain cut.
bool cutPairedQuotesAvx512(const ClassifiedText& line, FieldCut& cut, uint32_t* stops,
                           int64_t& held);
#endif

}  // namespace kelvo
