// The record loop: the records of the input taken one by one (a line read, split and folded into
// the table), the progress screen kept as drawing it after every record would leave it, and the
// keyboard polled for the quit question. The program runs it, and pipeline_bench measures it.
#pragma once

#include <cstdint>
#include <string_view>

#include "analysis/field_length_table.h"
#include "analysis/line_reader.h"
#include "analysis/record_fields.h"
#include "analysis/string_space.h"
#include "output/progress_screen.h"
#include "output/text_console.h"
#include "run/run_step.h"

namespace kelvo {

class Display;
class Keyboard;

// Where the loop stands with the progress screen.
enum class Progress { Drawn, Counted, Folded };

// The progress screen as the loop keeps it: what the table drawing last drew, and how far the
// records have gone since the last drawing.
struct LoopScreen {
  TableOnScreen table;
  Progress progress = Progress::Drawn;
};

// What the record loop reads and changes, and the services it draws and polls through.
struct RecordLoop {
  LineReader& reader;  // open on the input, its lines classified for the delimiter
  StringSpace& space;
  RecordFields& fields;
  FieldLengthTable& table;
  int64_t& recordsRead;
  ConsoleState& console;  // shows the run header; the loop draws the counter and the table
  Display& display;
  Keyboard& keyboard;
  RunStep& step;  // Asking from the first quit question on
  LoopScreen screen{};
};

// Takes records until the input ends or the quit question, asked whenever a key is found
// waiting after a record, is answered yes ("PROCESS ABORTED" then stands on row 23). Each
// record is counted, read beside the string space's other texts, split and folded in. The
// counter and the table are drawn once per 256 KiB of input (and only then may the display
// present a frame), at once when the progress screen asks for it (see tableDrawDue: when
// mostFields rises, and after records while a minimum overflows its field), before the
// question and when the loop ends, a failure included: every screen anyone sees is the one
// that drawing after every record gives. Failures pass through, drawing's own included.
void runRecordLoop(RecordLoop& loop);

// How takeRecords stopped.
enum class RecordsTaken { InputEnded, KeyWaiting };

// The steps of runRecordLoop, for a run that reads the input in parts (parted_reading.h).
// takeRecords takes the records of the reader's input until it ends or a poll finds a key waiting
// (the poll has taken it); the question is the caller's, and so is the last drawing
// (drawProgress).
RecordsTaken takeRecords(RecordLoop& loop);
// Brings the progress screen to what drawing after every step would have left.
void drawProgress(RecordLoop& loop);
// The quit question after a key was found waiting, below the progress drawn up to the record
// before: true when the answer is yes.
bool askQuit(RecordLoop& loop);

// The quit question's answer is yes: the key's text, upper-cased the program's way, holds Y.
bool isYesAnswer(std::string_view key);

}  // namespace kelvo
