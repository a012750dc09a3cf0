/*
 * Checks that the filter matches whole messages only, since a looser match would hide warnings
 * about the program's own types.
 */
#include "app/WebEngineTypeNotices.h"

#include <gtest/gtest.h>

namespace quillmere {
namespace {

TEST(WebEngineTypeNotices, DropsOnlyTheWebEngineRegistrationLines) {
  const QString notice =
      QStringLiteral(" is neither a QObject, nor default- and copy-constructible. You should not use it as a QML type.");
  struct Case {
    QString message;
    bool dropped;
  };
  // Each rejected line breaks one condition. The type with an added X has the right start and end
  // but is one character too long, the "qrc:" line starts wrongly, "(again)" spoils the end, and
  // the bare type name lacks the notice.
  const Case cases[] = {
      {QStringLiteral("QWebEngineCertificateError") + notice, true},
      {QStringLiteral("QWebEngineFullScreenRequest") + notice, true},
      {QStringLiteral("QWebEngineLoadingInfo") + notice, true},
      // The same complaint about any other type is someone else's mistake.
      {QStringLiteral("MessageDraft") + notice, false},
      {QStringLiteral("QWebEngineCertificateErrorX") + notice, false},
      {QStringLiteral("qrc:/qt/qml/Quillmere/X.qml:3: QWebEngineLoadingInfo") + notice, false},
      {QStringLiteral("QWebEngineLoadingInfo") + notice + QStringLiteral(" (again)"), false},
      {QStringLiteral("QWebEngineLoadingInfo"), false},
      {QString(), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isWebEngineTypeNotice(c.message), c.dropped) << c.message.toStdString();
  }
}

}  // namespace
}  // namespace quillmere
