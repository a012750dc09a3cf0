/*
 * Turns what the page and the web view report into plain decisions, with no engine involved.
 * Messages from the bridge are checked field by field and give either a complete report or
 * nothing; apply then compares a height report with the current state and returns only what
 * changes. Navigations are sorted by decide, and clicked links go through openLink, which checks
 * the scheme before it calls the replaceable opener.
 */
#include "models/reader/MessageWebRules.h"

#include <QDesktopServices>
#include <QJsonObject>

#include <cmath>
#include <limits>

namespace quillmere::MessageWebRules {

std::optional<HeightReport> parseReport(const QJsonValue& message) {
  if (!message.isObject()) return std::nullopt;
  const QJsonObject object = message.toObject();
  // A missing key gives an undefined value, which fails the number test below just as a string or
  // null does.
  const QJsonValue height = object.value(QStringLiteral("height"));
  if (!height.isDouble()) return std::nullopt;
  const QJsonValue ready = object.value(QStringLiteral("ready"));
  return HeightReport{height.toDouble(), ready.isBool() && ready.toBool()};
}

std::optional<FocusReport> parseFocusReport(const QJsonValue& message) {
  if (!message.isObject()) return std::nullopt;
  const QJsonObject object = message.toObject();
  const QJsonValue links = object.value(QStringLiteral("links"));
  const QJsonValue focused = object.value(QStringLiteral("focused"));
  if (!links.isDouble() || !focused.isString()) return std::nullopt;
  const double count = links.toDouble();
  // The range is checked before the cast, since converting a double such as 1e300 to int is
  // undefined. The negated form also refuses NaN.
  if (!(count >= 0 && count <= std::numeric_limits<int>::max()) || count != std::floor(count)) return std::nullopt;
  FocusReport report;
  report.links = int(count);
  // With no link focused, top and bottom are not looked at, so even malformed ones do no harm.
  if (focused.toString().isEmpty()) return report;
  const QJsonValue top = object.value(QStringLiteral("top"));
  const QJsonValue bottom = object.value(QStringLiteral("bottom"));
  if (!top.isDouble() || !bottom.isDouble() || !(top.toDouble() <= bottom.toDouble())) return std::nullopt;
  report.focused = QUrl(focused.toString());
  if (!report.focused.isValid()) return std::nullopt;
  report.top = top.toDouble();
  report.bottom = bottom.toDouble();
  return report;
}

HeightUpdate apply(double currentHeight, bool currentlyReady, double height, bool ready) {
  // NaN needs its own test: std::max(NaN, 24) compares false and would return the NaN.
  const double h = std::isnan(height) ? kMinimumHeight : std::max(height, kMinimumHeight);
  HeightUpdate update;
  if (std::abs(currentHeight - h) > 0.5) update.height = h;
  update.becomesReady = ready && !currentlyReady;
  return update;
}

bool opensExternally(const QUrl& url) {
  if (!url.isValid()) return false;
  const QString scheme = url.scheme().toLower();
  return scheme == u"http" || scheme == u"https" || scheme == u"mailto";
}

LinkOpener& linkOpener() {
  static LinkOpener opener = [](const QUrl& url) { QDesktopServices::openUrl(url); };
  return opener;
}

bool openLink(const QUrl& url) {
  if (!opensExternally(url)) return false;
  linkOpener()(url);
  return true;
}

Navigation decide(const QUrl& url, bool isMainFrame, bool isLinkClick, const QUrl& expected) {
  if (isLinkClick) return Navigation::openLink;
  // Without the empty check, an empty URL would equal an empty expected one and be allowed.
  if (isMainFrame && !expected.isEmpty() && url == expected) return Navigation::allow;
  return Navigation::cancel;
}

}  // namespace quillmere::MessageWebRules
