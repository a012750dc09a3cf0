#pragma once

#include <QString>

namespace quillmere {

// `text` for a label that wraps, with each web address's scheme kept on the
// line of the address it starts: a word joiner (U+2060, drawn as nothing)
// after every "scheme://", where the line breaker would otherwise end a line
// and leave "https://" alone. For display only; copied text keeps the
// joiners. Any thread.
QString keepLinksWhole(const QString& text);

}  // namespace quillmere
