/*
 * Completes typed text into web or mail link targets and decides which targets may be links at
 * all. linkTarget and detectLink first add a scheme where one is lacking, then pass the result
 * through isAllowedLink, so both keep to one rule. Nothing is remembered between calls.
 */
#include "editor/LinkTarget.h"

#include <QRegularExpression>
#include <QUrl>

namespace quillmere::editor {

namespace {

QStringView trimmedOfSpacesAndTabs(QStringView text) {
  qsizetype start = 0, end = text.size();
  while (start < end && (text[start] == u' ' || text[start] == u'\t')) ++start;
  while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t')) --end;
  return text.sliced(start, end - start);
}

}  // namespace

bool isAllowedLink(const QString& target) {
  const QUrl url(target, QUrl::StrictMode);
  if (!url.isValid()) return false;
  const QString scheme = url.scheme().toLower();
  if (scheme == u"http" || scheme == u"https") return !url.host().isEmpty();
  if (scheme == u"mailto") return !url.path().isEmpty() && url.host().isEmpty();
  return false;
}

std::optional<QString> linkTarget(const QString& entered) {
  const QStringView trimmed = trimmedOfSpacesAndTabs(entered);
  if (trimmed.isEmpty()) return std::nullopt;
  QString target = trimmed.toString();
  if (!target.contains(u"://") && !target.startsWith(u"mailto:", Qt::CaseInsensitive))
    target.prepend(u"https://");
  if (!isAllowedLink(target)) return std::nullopt;
  return target;
}

std::optional<DetectedLink> detectLink(QStringView word) {
  // Sentence punctuation after an address belongs to the sentence.
  qsizetype length = word.size();
  while (length > 0 && QStringView(u".,;:!?)]}\"'\u2019\u201D").contains(word[length - 1])) --length;
  const QStringView address = word.first(length);
  if (address.isEmpty()) return std::nullopt;

  QString target;
  if (address.startsWith(u"http://", Qt::CaseInsensitive) || address.startsWith(u"https://", Qt::CaseInsensitive)) {
    target = address.toString();
  } else if (address.startsWith(u"www.", Qt::CaseInsensitive) && address.indexOf(u'.', 4) > 4) {
    target = QStringLiteral("https://") + address.toString();
  } else {
    static const QRegularExpression mail(QStringLiteral(R"(^[A-Za-z0-9._%+\-]+@[A-Za-z0-9\-]+(\.[A-Za-z0-9\-]+)*\.[A-Za-z]{2,}$)"));
    if (!mail.match(address).hasMatch()) return std::nullopt;
    target = QStringLiteral("mailto:") + address.toString();
  }
  if (!isAllowedLink(target)) return std::nullopt;
  return DetectedLink{target, length};
}

}  // namespace quillmere::editor
