// Qt Quick's Text sets wrapped lines at the font's height alone, without the
// gap the face puts between lines, so the lines of a paragraph touch. Every
// text item that may wrap takes its style's line height from Typography.

#include <QFontMetricsF>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

#include "views/design/Typography.h"
#include "views/design/ViewSourcesTesting.h"

namespace quillmere {
namespace {

// "path:line" of each Text or Label block that wraps and sets no line
// height of its own.
QStringList wrappedTextsWithoutLeading(const QString& path, const QString& source) {
  static const QRegularExpression opening(QStringLiteral(R"(^(\s*)(Text|Label|QQC2\.Label|Controls\.Label)\s*\{\s*$)"));
  static const QRegularExpression wraps(QStringLiteral(R"(^\s*wrapMode:(?!\s*Text\.NoWrap\s*$))"));
  static const QRegularExpression leading(QStringLiteral(R"(^\s*lineHeight:)"));
  const QStringList lines = source.split(QLatin1Char('\n'));
  QStringList found;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const auto match = opening.match(lines[i]);
    if (!match.hasMatch()) continue;
    const QString closing = match.captured(1) + QLatin1Char('}');
    const QString inner = match.captured(1) + QStringLiteral("    ");
    bool wrapped = false, spaced = false;
    for (qsizetype j = i + 1; j < lines.size() && lines[j] != closing; ++j) {
      // The block's own properties, not those of items inside it.
      if (lines[j].size() <= inner.size() || !lines[j].startsWith(inner) || lines[j].at(inner.size()).isSpace())
        continue;
      wrapped = wrapped || wraps.match(lines[j]).hasMatch();
      spaced = spaced || leading.match(lines[j]).hasMatch();
    }
    if (wrapped && !spaced) found << path + QLatin1Char(':') + QString::number(i + 1);
  }
  return found;
}

TEST(TextLeading, EveryWrappedTextSetsItsLineHeight) {
  const auto sources = viewSources();
  ASSERT_GT(sources.size(), 100) << "the views' QML files are not in the resources where this test reads them";
  QStringList found;
  for (const auto& [path, source] : sources) found << wrappedTextsWithoutLeading(path, source);
  EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

TEST(TextLeading, TheCheckFindsAWrappedTextWithoutALineHeight) {
  const QString source = QStringLiteral(
      "Item {\n"
      "    Text {\n"
      "        wrapMode: Text.Wrap\n"
      "        Text {\n"
      "            lineHeight: 20\n"
      "        }\n"
      "    }\n"
      "    Text {\n"
      "        wrapMode: Text.NoWrap\n"
      "    }\n"
      "    Text {\n"
      "        wrapMode: Text.Wrap\n"
      "        lineHeightMode: Text.FixedHeight\n"
      "        lineHeight: Typography.lineHeight(font)\n"
      "    }\n"
      "}\n");
  EXPECT_EQ(wrappedTextsWithoutLeading(QStringLiteral("x.qml"), source), QStringList{QStringLiteral("x.qml:2")});
}

// Each named style's line height keeps the face's gap between lines, which
// Qt Quick leaves out, and adds no more than rounding up to a whole point.
TEST(TextLeading, EveryStyleGetsItsFacesLineSpacing) {
  Typography& type = Typography::instance();
  const struct {
    const char* name;
    QFont font;
  } styles[] = {{"title2", type.title2()}, {"lead", type.lead()},   {"text", type.text()},
                {"small", type.small()},   {"caption", type.caption()}, {"caption2", type.caption2()}};
  for (const auto& style : styles) {
    SCOPED_TRACE(style.name);
    const QFontMetricsF metrics(style.font);
    EXPECT_GE(type.lineHeight(style.font), metrics.lineSpacing());
    EXPECT_LT(type.lineHeight(style.font), metrics.lineSpacing() + 1);
    EXPECT_GE(type.lineHeight(style.font), metrics.ascent() + metrics.descent());
    EXPECT_EQ(type.lineHeight(style.font, 3), type.lineHeight(style.font) + 3);
  }
}

}  // namespace
}  // namespace quillmere
