#pragma once

#include <QString>

#include "editor/CleanText.h"

class QMimeData;
class QTextCharFormat;
class QTextCursor;

namespace quillmere::editor {

// Pasted content as the editor keeps it (CleanText.h).
CleanText cleanHTML(const QString& html);
CleanText cleanPlainText(const QString& text);
// HTML when the data has it, else its text; empty for anything else.
CleanText cleanMimeData(const QMimeData& data);

// Inserts `text` at `cursor` (replacing its selection) in one edit block.
// Runs take `base` for what they don't say themselves (the size); plain runs
// of plain text keep all of `base` but its link.
void insertClean(QTextCursor& cursor, const CleanText& text, const QTextCharFormat& base, bool fromPlainText);

// The text without what never enters the editor: U+FFFC, NUL and the other
// control characters but tab and line feed; CR LF and lone CR become LF.
QString withoutControls(QStringView text);

}  // namespace quillmere::editor
