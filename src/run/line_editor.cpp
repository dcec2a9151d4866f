#include "run/line_editor.h"

#include <algorithm>

namespace kelvo {

namespace {

// What a key means to the editor, whichever of its keys gives it.
enum class Action {
  None,
  Type,
  Done,
  Break,
  Beep,
  Backspace,
  Delete,
  Left,
  Right,
  Home,
  End,
  WordLeft,
  WordRight,
  DeleteToEnd,
  DeleteAll,
  Tab,
  SwitchInsert,
  SwitchLabels,
};

Action characterAction(unsigned char code) {
  switch (code) {
    case 2: return Action::WordLeft;     // Ctrl+B
    case 3: return Action::Break;        // Ctrl+C
    case 5: return Action::DeleteToEnd;  // Ctrl+E
    case 6: return Action::WordRight;    // Ctrl+F
    case 8: return Action::Backspace;
    case 9: return Action::Tab;
    case 10: return Action::None;          // Ctrl+J, and the LF of redirected input
    case 11: return Action::Home;          // Ctrl+K
    case 13: return Action::Done;          // Enter
    case 14: return Action::End;           // Ctrl+N
    case 18: return Action::SwitchInsert;  // Ctrl+R
    case 20: return Action::SwitchLabels;  // Ctrl+T
    case 21:                               // Ctrl+U
    case 27: return Action::DeleteAll;     // Esc
    default: return code >= 32 ? Action::Type : Action::Beep;
  }
}

Action extendedAction(unsigned char scanCode) {
  switch (scanCode) {
    case 0: return Action::Break;  // Ctrl+Break
    case 71: return Action::Home;
    case 75: return Action::Left;
    case 77: return Action::Right;
    case 79: return Action::End;
    case 82: return Action::SwitchInsert;  // Ins
    case 83: return Action::Delete;        // Del
    case 115: return Action::WordLeft;     // Ctrl+Left
    case 116: return Action::WordRight;    // Ctrl+Right
    case 117: return Action::DeleteToEnd;  // Ctrl+End
    case 133:
    case 134: return Action::None;                                                   // F11, F12
    default: return scanCode >= 59 && scanCode <= 68 ? Action::None : Action::Beep;  // F1-F10
  }
}

Action actionOf(std::string_view key) {
  if (key.size() == 1) return characterAction(static_cast<unsigned char>(key[0]));
  if (key.size() == 2 && key[0] == '\0') return extendedAction(static_cast<unsigned char>(key[1]));
  return Action::Beep;
}

// Puts text at the cursor, overtyping or inserting, and moves the cursor past it; refused when
// the entry would grow beyond MAX_ENTRY.
EditOutcome typeText(LineEditor& editor, std::string_view text) {
  size_t at = static_cast<size_t>(editor.cursor);
  size_t replaced = editor.insertMode ? 0 : std::min(text.size(), editor.entry.size() - at);
  if (editor.entry.size() - replaced + text.size() > static_cast<size_t>(MAX_ENTRY))
    return EditOutcome::Beep;
  editor.entry.replace(at, replaced, text);
  editor.cursor += static_cast<int>(text.size());
  return EditOutcome::Continue;
}

bool isWordCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Start of the word before the cursor (the one the cursor stands in counts), else 0.
int previousWordStart(const std::string& entry, int cursor) {
  int i = cursor;
  while (i > 0 && !isWordCharacter(entry[static_cast<size_t>(i - 1)])) --i;
  while (i > 0 && isWordCharacter(entry[static_cast<size_t>(i - 1)])) --i;
  return i;
}

// Start of the word after the one the cursor stands in, else the end of the entry.
int nextWordStart(const std::string& entry, int cursor) {
  int i = cursor;
  const int end = static_cast<int>(entry.size());
  while (i < end && isWordCharacter(entry[static_cast<size_t>(i)])) ++i;
  while (i < end && !isWordCharacter(entry[static_cast<size_t>(i)])) ++i;
  return i;
}

// Backspace deletes left of the cursor, or at the cursor when it stands at the start.
void deleteBackward(LineEditor& editor) {
  if (editor.cursor > 0) {
    --editor.cursor;
    editor.entry.erase(static_cast<size_t>(editor.cursor), 1);
  } else if (!editor.entry.empty()) {
    editor.entry.erase(0, 1);
  }
}

}  // namespace

EditOutcome applyKey(LineEditor& editor, std::string_view key) {
  const int end = static_cast<int>(editor.entry.size());
  const size_t at = static_cast<size_t>(editor.cursor);
  switch (actionOf(key)) {
    case Action::None: break;
    case Action::Type: return typeText(editor, key);
    case Action::Done: return EditOutcome::Done;
    case Action::Break: return EditOutcome::Break;
    case Action::Beep: return EditOutcome::Beep;
    case Action::Backspace: deleteBackward(editor); break;
    case Action::Delete:
      if (editor.cursor < end) editor.entry.erase(at, 1);
      break;
    case Action::Left:
      if (editor.cursor > 0) --editor.cursor;
      break;
    case Action::Right:
      if (editor.cursor == end) return typeText(editor, " ");
      ++editor.cursor;
      break;
    case Action::Home: editor.cursor = 0; break;
    case Action::End: editor.cursor = end; break;
    case Action::WordLeft: editor.cursor = previousWordStart(editor.entry, editor.cursor); break;
    case Action::WordRight: editor.cursor = nextWordStart(editor.entry, editor.cursor); break;
    case Action::DeleteToEnd: editor.entry.erase(at); break;
    case Action::DeleteAll:
      editor.entry.clear();
      editor.cursor = 0;
      break;
    case Action::Tab:
      return typeText(editor, std::string(static_cast<size_t>(8 - editor.cursor % 8), ' '));
    case Action::SwitchInsert: editor.insertMode = !editor.insertMode; break;
    case Action::SwitchLabels: return EditOutcome::SwitchKeyLabels;
  }
  return EditOutcome::Continue;
}

EntryPlace placeEntry(const ConsoleState& console) {
  return EntryPlace{console.cursorRow, console.cursorColumn, 0};
}

namespace {

// The screen row of the entry's character at index (the cursor cell when index is the length).
int rowOf(const ConsoleState& console, const EntryPlace& place, int index) {
  return place.row + (place.column - 1 + index) / console.screenWidth;
}

void moveToIndex(ConsoleState& console, const EntryPlace& place, int index) {
  moveCursor(console, rowOf(console, place, index),
             (place.column - 1 + index) % console.screenWidth + 1);
}

}  // namespace

void drawEntry(ConsoleState& console, const LineEditor& editor, EntryPlace& place) {
  const int length = static_cast<int>(editor.entry.size());
  const int cells = std::max(length, place.drawnLength);
  // Every cell drawn and the cursor's cell must stand inside the scrolling area.
  const int lastIndex = std::max(cells - 1, editor.cursor);
  while (rowOf(console, place, lastIndex) > console.scrollBottom) {
    moveCursor(console, console.scrollBottom, 1);
    lineEnd(console);
    --place.row;
  }
  if (cells > 0) {
    moveToIndex(console, place, 0);
    writeText(console, editor.entry);
    writeText(console, std::string(static_cast<size_t>(cells - length), ' '));
  }
  moveToIndex(console, place, editor.cursor);
  place.drawnLength = length;
}

namespace {

// The label line: the numbers 1 to 10, each at the start of an 8-column slot.
std::string keyLabelText(int width) {
  std::string text(static_cast<size_t>(width), ' ');
  for (int key = 1; key <= 10; ++key) {
    const std::string number = std::to_string(key);
    const auto at = static_cast<ptrdiff_t>(key - 1) * 8;
    if (static_cast<size_t>(at) + number.size() <= text.size())
      std::copy(number.begin(), number.end(), text.begin() + at);
  }
  return text;
}

}  // namespace

void switchKeyLabels(ConsoleState& console, KeyLabelLine& labels) {
  const int row = console.screenRows;
  const auto first = console.cells.begin() + static_cast<ptrdiff_t>(row - 1) * console.screenWidth;
  const auto last = first + console.screenWidth;
  if (labels.shown) {
    std::copy(labels.covered.begin(), labels.covered.end(), first);
    // Restored cells count as written so that the display shows them again.
    std::for_each(first, last, [](Cell& cell) { cell.written = true; });
  } else {
    labels.covered.assign(first, last);
    const std::string text = keyLabelText(console.screenWidth);
    std::transform(text.begin(), text.end(), first, [&](char c) {
      return Cell{static_cast<uint8_t>(c), console.textAttribute, true};
    });
  }
  labels.shown = !labels.shown;
  console.rowChanged[static_cast<size_t>(row - 1)] = 1;
}

}  // namespace kelvo
