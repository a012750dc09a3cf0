/*
 * Filters three known Qt warnings out of the process's message stream by putting a handler in
 * front of the earlier one, which is kept in previousHandler and gets the rest.
 */
#include "app/WebEngineTypeNotices.h"

#include <QtGlobal>

#include <cstdio>

namespace quillmere {

namespace {

QtMessageHandler previousHandler = nullptr;

void passOnUnlessNotice(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg && isWebEngineTypeNotice(message)) return;
  if (previousHandler) {
    previousHandler(type, context, message);
  } else {
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
  }
}

}  // namespace

bool isWebEngineTypeNotice(const QString& message) {
  static const QLatin1String kTypes[] = {QLatin1String("QWebEngineCertificateError"),
                                         QLatin1String("QWebEngineFullScreenRequest"),
                                         QLatin1String("QWebEngineLoadingInfo")};
  static const QLatin1String kNotice(
      " is neither a QObject, nor default- and copy-constructible. You should not use it as a QML type.");
  for (const QLatin1String& type : kTypes) {
    // With the length equal to both parts together, matching start and end leave no room for extra
    // text, so this is full equality without joining the strings.
    if (message.size() == type.size() + kNotice.size() && message.startsWith(type) && message.endsWith(kNotice))
      return true;
  }
  return false;
}

void dropWebEngineTypeNotices() {
#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
  static bool installed = false;
  // A second installation would store this very handler as previousHandler, and the next message
  // passed on would call itself without end.
  if (installed) return;
  installed = true;
  previousHandler = qInstallMessageHandler(passOnUnlessNotice);
#endif
}

}  // namespace quillmere
