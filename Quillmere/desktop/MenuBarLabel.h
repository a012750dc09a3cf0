#pragma once

#include <QColor>
#include <QImage>
#include <QString>

namespace quillmere {

// The tray item's picture: the application's mark with the unread inbox
// count beside it, drawn in one colour. Main thread only.
namespace MenuBarLabel {

// The mark's picture in the resources.
inline const QString kMarkFile = QStringLiteral(":/quillmere/images/menubar-mark.svg");

// "" for 0 or less, the number from 1 to 99, "99+" from 100 on.
QString text(int count);
// "Quillmere", or "Quillmere, <count> unread" with the full count.
QString accessibleText(int count);
// What to show when the mark cannot be loaded: "envelope" or "envelope.badge".
QString fallbackSymbol(int count);

// The picture for a label text in `color`, at `pixelRatio` device pixels
// per point: 16 points high, the 16-point mark, then for a non-empty text a
// 4-point gap and the text. Made once per text, colour and ratio and kept
// for the process (at most 101 texts); a null image when the mark cannot be
// loaded, which is tried again next time.
QImage image(const QString& text, const QColor& color, qreal pixelRatio = 2, const QString& markFile = kMarkFile);

}  // namespace MenuBarLabel

}  // namespace quillmere
