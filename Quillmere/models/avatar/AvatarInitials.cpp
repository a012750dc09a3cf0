/*
 * Walks the name, or the address when the name is empty, once from break to break and collects the
 * first letter of each word that qualifies, until two are kept.
 */
#include "models/avatar/AvatarInitials.h"

#include <QStringView>

namespace quillmere {

namespace {

bool isWordBreak(QChar c) {
  return c == QLatin1Char(' ') || c == QLatin1Char('.') || c == QLatin1Char('@') || c == QLatin1Char('_') ||
         c == QLatin1Char('-');
}

// The first character of a word, a surrogate pair kept whole.
QStringView firstCharacter(QStringView word) {
  return word.size() > 1 && word.front().isHighSurrogate() && word[1].isLowSurrogate() ? word.first(2) : word.first(1);
}

}  // namespace

QString avatarInitials(const QString& name, const QString& email) {
  const QString& text = name.isEmpty() ? email : name;
  QString letters;
  int kept = 0;
  qsizetype start = 0;
  for (qsizetype i = 0; i <= text.size() && kept < 2; ++i) {
    // The index runs one past the end so that the last word is closed as well: "Cher" ends at i =
    // 4 and gives "C".
    if (i < text.size() && !isWordBreak(text[i])) continue;
    const QStringView word = QStringView(text).mid(start, i - start);
    start = i + 1;
    if (word.isEmpty()) continue;
    const QStringView first = firstCharacter(word);
    const char32_t codePoint = first.size() == 2 ? QChar::surrogateToUcs4(first[0], first[1]) : first[0].unicode();
    // A skipped word does not count towards the two, so "42 Labs" passes over "42" and gives "L".
    if (!QChar::isLetter(codePoint)) continue;
    letters += first;
    ++kept;
  }
  return letters.isEmpty() ? QStringLiteral("?") : letters.toUpper();
}

}  // namespace quillmere
