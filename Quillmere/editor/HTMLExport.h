#pragma once

#include <QString>

class QTextDocument;

namespace quillmere::editor {

// The message body as HTML for mail readers: the text escaped ("&", "<",
// ">" in that order), line breaks as "<br>", runs wrapped in <b>, then <i>,
// then <u> (never on a link), then <s>, links as <a href="…"> with "&" and
// '"' of the target written "&amp;" and "%22"; all of it in one div with the
// mail style. Sizes, alignment and colours are left out. A body without any
// formatted run (or an empty one) gives a null string: it goes out as plain
// text only. Reads the document only.
QString exportHTML(const QTextDocument& document);

// The style of the export's div (CSS for the recipient's mail reader).
inline constexpr const char16_t* kMailStyle = u"font-family:-apple-system,Helvetica,Arial,sans-serif;font-size:14px;line-height:1.5";

}  // namespace quillmere::editor
