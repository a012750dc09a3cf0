// Texts that come from mail, servers or the model are drawn as written: a
// Text left to guess its format reads a subject such as "<b>Hi</b>" as
// markup. Every text item in the views whose text is not a fixed string
// names its format, so a new one cannot guess by default.

#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

#include "views/design/ViewSourcesTesting.h"

namespace quillmere {
namespace {

// "path:line" of each Text or Label block whose text is bound to anything
// but a string literal and that names no textFormat.
QStringList textsThatGuessTheirFormat(const QString& path, const QString& source) {
  static const QRegularExpression opening(QStringLiteral(R"(^(\s*)(Text|Label|QQC2\.Label|Controls\.Label)\s*\{\s*$)"));
  static const QRegularExpression literal(QStringLiteral(R"(^\s*text:\s*(qsTr\()?"([^"\\]|\\.)*"\)?\s*$)"));
  static const QRegularExpression textLine(QStringLiteral(R"(^\s*text:)"));
  const QStringList lines = source.split(QLatin1Char('\n'));
  QStringList found;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const auto match = opening.match(lines[i]);
    if (!match.hasMatch()) continue;
    const QString closing = match.captured(1) + QLatin1Char('}');
    bool namesFormat = false;
    bool bound = true;  // a block without a text line takes its text from its users
    bool sawText = false;
    for (qsizetype j = i + 1; j < lines.size() && lines[j] != closing; ++j) {
      if (lines[j].contains(QLatin1String("textFormat"))) namesFormat = true;
      if (!textLine.match(lines[j]).hasMatch()) continue;
      const bool isLiteral = literal.match(lines[j]).hasMatch();
      bound = sawText ? bound || !isLiteral : !isLiteral;
      sawText = true;
    }
    if (!namesFormat && bound) found << path + QLatin1Char(':') + QString::number(i + 1);
  }
  return found;
}

TEST(TextFormats, EveryBoundTextNamesItsFormat) {
  const auto sources = viewSources();
  ASSERT_GT(sources.size(), 100) << "the views' QML files are not in the resources where this test reads them";
  QStringList found;
  for (const auto& [path, source] : sources) found << textsThatGuessTheirFormat(path, source);
  EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

TEST(TextFormats, TheCheckFindsABoundTextWithoutAFormat) {
  const QString source = QStringLiteral(
      "Item {\n"
      "    Text {\n"
      "        text: row.subject\n"
      "    }\n"
      "    Text {\n"
      "        text: \"Archive\"\n"
      "    }\n"
      "    Text {\n"
      "        text: row.name\n"
      "        textFormat: Text.PlainText\n"
      "    }\n"
      "}\n");
  EXPECT_EQ(textsThatGuessTheirFormat(QStringLiteral("x.qml"), source), QStringList{QStringLiteral("x.qml:2")});
}

}  // namespace
}  // namespace quillmere
