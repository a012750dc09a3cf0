#pragma once

#include <QString>

#include <vector>

#include "editor/EditorFormat.h"

namespace quillmere::editor {

// Pasted content reduced to what the editor keeps: lines of text runs with
// bold, italic, underline, strikethrough and allowed links. List items
// become "• " lines, table cells lines of their own; images, objects
// (U+FFFC), control characters, fonts, colours and every other property are
// dropped. Reading HTML loads nothing: no image, style sheet or other
// resource is fetched or read from disk (see PasteHTML.h).
struct CleanText {
  struct Run {
    QString text;
    RunStyle style;
  };
  std::vector<std::vector<Run>> lines;

  bool isEmpty() const { return lines.empty(); }
};

}  // namespace quillmere::editor
