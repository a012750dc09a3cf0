#include "models/base/LinkText.h"

#include <QRegularExpression>

namespace quillmere {

QString keepLinksWhole(const QString& text) {
  static const QRegularExpression scheme(QStringLiteral(R"(\b[A-Za-z][A-Za-z0-9+.-]*://(?=\S))"));
  QString joined = text;
  // From the end, so the positions before each insertion stay right.
  QList<qsizetype> ends;
  for (auto it = scheme.globalMatch(text); it.hasNext();) ends.append(it.next().capturedEnd());
  for (auto end = ends.crbegin(); end != ends.crend(); ++end) joined.insert(*end, QChar(0x2060));
  return joined;
}

}  // namespace quillmere
