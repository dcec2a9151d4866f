#include "run/prompts.h"

#include "base/failure.h"
#include "output/banner.h"

namespace kelvo {

std::optional<std::string> takeField(std::string_view entry) {
  const size_t start = entry.find_first_not_of(" \t\n");
  if (start == std::string_view::npos) return std::string();
  std::string_view field;
  size_t after;  // first index past the field (past its closing quote)
  if (entry[start] == '"') {
    const size_t close = entry.find('"', start + 1);
    if (close == std::string_view::npos) return std::string(entry.substr(start + 1));
    field = entry.substr(start + 1, close - start - 1);
    after = close + 1;
  } else {
    const std::string_view text = entry.substr(start, entry.find(',', start) - start);
    field = text.substr(0, text.find_last_not_of(' ') + 1);
    after = start + text.size();
  }
  if (entry.find_first_not_of(' ', after) != std::string_view::npos) return std::nullopt;
  return std::string(field);
}

namespace {

// Shows the text cursor for as long as an entry is being taken, however the taking ends.
struct CursorShown {
  explicit CursorShown(PromptContext& c) : ctx(c) { ctx.display.showCursor(ctx.console, true); }
  ~CursorShown() { ctx.display.showCursor(ctx.console, false); }
  CursorShown(const CursorShown&) = delete;
  CursorShown& operator=(const CursorShown&) = delete;
  PromptContext& ctx;
};

// Ctrl+C or Ctrl+Break: "*Break*" goes after the entry, and keys typed ahead are dropped.
[[noreturn]] void breakEntry(PromptContext& ctx, LineEditor& editor, EntryPlace& place) {
  editor.cursor = static_cast<int>(editor.entry.size());
  drawEntry(ctx.console, editor, place);
  while (!ctx.keyboard.pollKey().empty()) {
  }
  writeText(ctx.console, "*Break*");
  throw BreakRequested{};
}

}  // namespace

std::string editLine(PromptContext& ctx) {
  LineEditor editor;
  EntryPlace place = placeEntry(ctx.console);
  drawEntry(ctx.console, editor, place);
  CursorShown cursorShown(ctx);
  for (;;) {
    ctx.display.flush(ctx.console);
    const std::string key = ctx.keyboard.waitKey();
    if (key.empty()) raiseFailure(INPUT_PAST_END);  // redirected input ended inside the entry
    switch (applyKey(editor, key)) {
      case EditOutcome::Continue: drawEntry(ctx.console, editor, place); break;
      case EditOutcome::Beep: beep(ctx.console); break;
      case EditOutcome::SwitchKeyLabels: switchKeyLabels(ctx.console, ctx.keyLabels); break;
      case EditOutcome::Done: return editor.entry;
      case EditOutcome::Break: breakEntry(ctx, editor, place);
    }
  }
}

namespace {

// The prompt at the cursor, one entry, and the line end below the row where Enter was pressed.
std::string takeEntry(PromptContext& ctx, std::string_view prompt) {
  writeItem(ctx.console, prompt);
  std::string entry = editLine(ctx);
  lineEnd(ctx.console);
  return entry;
}

}  // namespace

std::string promptField(PromptContext& ctx, std::string_view prompt) {
  for (;;) {
    if (std::optional<std::string> field = takeField(takeEntry(ctx, prompt))) return *field;
    lineEnd(ctx.console);
    writeItem(ctx.console, "Redo from start");
    lineEnd(ctx.console);
  }
}

std::string promptLine(PromptContext& ctx, std::string_view prompt) {
  return takeEntry(ctx, prompt);
}

bool runPrompts(PromptContext& ctx, RunSettings& settings) {
  ConsoleState& console = ctx.console;
  clearScreen(console);
  writeItem(console, bannerLine);
  lineEnd(console);
  lineEnd(console);
  settings.inputPath = promptField(ctx, "File to test:  ");
  if (settings.inputPath.empty()) return false;
  lineEnd(console);
  settings.delimiter = promptLine(ctx, "Delimitter?  ");
  if (settings.delimiter.empty()) return false;
  lineEnd(console);
  settings.reportTarget = promptField(ctx, "Log to (ENTER alone for bypass):  ");
  return true;
}

}  // namespace kelvo
