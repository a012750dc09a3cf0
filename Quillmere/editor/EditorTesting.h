#pragma once

#include <QString>
#include <QTextCursor>
#include <QTextDocument>

#include <utility>
#include <vector>

#include "editor/EditorController.h"
#include "editor/EditorFormat.h"

namespace quillmere::editor::sample {

// A run of test text: its text ("\n" starts a paragraph) and style.
struct Run {
  QString text;
  RunStyle style = {};
};

inline QTextCharFormat formatOf(const RunStyle& style) {
  QTextCharFormat format;
  style.applyTo(format);
  return format;
}

// What the export's div holds, "(none)" for no HTML.
inline QString divContents(const QString& html) {
  if (html.isNull()) return QStringLiteral("(none)");
  const qsizetype open = html.indexOf(u'>');
  return html.mid(open + 1, html.size() - open - 1 - 6);
}

// A controller over its own bare document, without spelling marks.
struct Editor {
  Editor() {
    controller.setSpellChecking(false);
    controller.setDocument(&document);
  }
  ~Editor() { controller.setDocument(nullptr); }
  QString html() const { return divContents(controller.html()); }

  QTextDocument document;
  EditorController controller;
};

// Appends runs to `document` as a user would have typed and formatted them.
inline void write(QTextDocument& document, const std::vector<Run>& runs) {
  QTextCursor cursor(&document);
  cursor.movePosition(QTextCursor::End);
  for (const Run& run : runs) cursor.insertText(run.text, formatOf(run.style));
}

// Types `text` at `position` one character at a time, as the view does.
inline int type(QTextDocument& document, int position, const QString& text) {
  for (const QChar c : text) {
    QTextCursor cursor(&document);
    cursor.setPosition(position);
    if (c == u'\n')
      cursor.insertBlock();
    else
      cursor.insertText(QString(c));
    position = cursor.position();
  }
  return position;
}

inline const RunStyle kBold{.bold = true};
inline const RunStyle kItalic{.italic = true};
inline const RunStyle kUnderline{.underline = true};
inline const RunStyle kStrike{.strikethrough = true};

}  // namespace quillmere::editor::sample
