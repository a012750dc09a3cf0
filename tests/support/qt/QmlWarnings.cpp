#include "tests/support/qt/QmlWarnings.h"

#include <QRegularExpression>

#include <mutex>
#include <utility>

namespace quillmere::testing {

namespace {

// Texts the QML engine puts in its diagnostics, wherever they come from.
constexpr const char* kProblemTexts[] = {"TypeError", "ReferenceError", "Binding loop detected", "Cannot assign",
                                         "Unable to assign"};

bool hasProblemText(const QString& message) {
  // "file:///…/X.qml:12: …", "qrc:/qt/qml/Quillmere/X.qml:12:5: …"
  static const QRegularExpression located(QStringLiteral("\\.qml:\\d+"));
  if (message.contains(located)) return true;
  for (const char* text : kProblemTexts)
    if (message.contains(QLatin1String(text))) return true;
  return false;
}

QtMessageHandler previousHandler = nullptr;
std::function<void(const QString&)> problemReport;
std::once_flag installed;

void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (previousHandler) previousHandler(type, context, message);
  if (problemReport && isQmlProblem(type, QString::fromLatin1(context.category ? context.category : ""), message))
    problemReport(message);
}

}  // namespace

bool isQmlProblem(QtMsgType type, const QString& category, const QString& message) {
  if (type == QtDebugMsg || type == QtInfoMsg) return false;
  // console.warn and console.error of a view. A web page's console comes as
  // "js" from the web engine: the page's, not the views' (a message's own
  // blocked font or script is what the hostile-message tests provoke).
  if (category == QLatin1String("qml")) return true;
  if (category == QLatin1String("js")) return false;
  return hasProblemText(message);
}

bool isQmlProblemLine(const QString& line) { return hasProblemText(line); }

void reportQmlProblems(std::function<void(const QString&)> onProblem) {
  std::call_once(installed, [&] {
    problemReport = std::move(onProblem);
    previousHandler = qInstallMessageHandler(handle);
  });
}

}  // namespace quillmere::testing
