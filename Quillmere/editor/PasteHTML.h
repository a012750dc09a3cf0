#pragma once

#include <QString>

#include "editor/CleanText.h"

namespace quillmere::editor {

// Reads pasted HTML straight into clean text, in one pass over the markup
// and without Qt's HTML import: nothing is ever loaded, and time grows with
// the size of the markup only, however deep it nests. Bold, italic,
// underline and strikethrough come from their elements (b, strong, i, em,
// u, ins, s, strike, del) and from inline styles; links from <a href> when
// allowed; list items become "• " lines; block elements, <br> and table
// cells end lines; the content of script, style, head, title, template,
// iframe, object, svg, select and textarea is skipped; whitespace collapses
// as in a browser except inside <pre>; character references are decoded.
CleanText readPastedHTML(QStringView html);

}  // namespace quillmere::editor
