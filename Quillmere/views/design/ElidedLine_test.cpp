#include "views/design/ElidedLine.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>

#include "views/design/Typography.h"

namespace quillmere {
namespace {

constexpr QChar kEllipsis(0x2026);

// Cut or not, the line shows as the text item would show the whole text:
// a cut one fits its box once shaped and ends where the item's own
// elision ends, or as many characters before as kerning narrows the line
// by (one or two in words, more in a line of nothing but kerned pairs); a
// text that fits, or that shaping may widen or narrow, is left whole.
TEST(ElidedLine, CutsWhereTheItemWouldAndOnlyWhereItIsSure) {
  const QString lorem = QStringLiteral(
      "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut labore et "
      "dolore magna aliqua.");
  struct Case {
    const char* name;
    QString text;
    bool mayCut;    // its letters keep their advances
    qsizetype slack;  // characters it may end before the item's own elision
  } cases[] = {
      {"ASCII", lorem, true, 3},
      {"kerned pairs", QString(QStringLiteral("AVAWAYTo Ty Va ")).repeated(12), true, 10},
      {"ligatures", QString(QStringLiteral("official affluent flow ")).repeated(8), true, 3},
      {"accented Latin", QString(QStringLiteral("Crème brûlée à la française, ½ œuvre ")).repeated(5), true, 3},
      {"Cyrillic", QString(QStringLiteral("Съешь же ещё этих мягких французских булок ")).repeated(4), true, 3},
      {"a combining mark", QStringLiteral("Cre\u0300me ") + lorem, false, 0},
      {"Arabic", QString(QStringLiteral("مرحبا بالعالم ")).repeated(12), false, 0},
      {"an emoji", QStringLiteral("\U0001F600 ") + lorem, false, 0},
      {"a tab", QStringLiteral("a\tb ") + lorem, false, 0},
  };
  Typography& type = Typography::instance();
  for (const QFont& font : {type.text(), type.small()}) {
    const QFontMetricsF metrics(font);
    for (const auto& c : cases) {
      for (const qreal width : {40.0, 120.0, 333.0, 610.0, 5000.0}) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(width));
        const QString shown = ElidedLine::right(c.text, font, width);
        const bool fits = metrics.horizontalAdvance(c.text) <= width;
        if (!shown.endsWith(kEllipsis)) {
          EXPECT_EQ(shown, c.text);
          EXPECT_TRUE(!c.mayCut || fits || width < 41) << "left whole: " << shown.size();
          continue;
        }
        ASSERT_TRUE(c.mayCut) << "cut a text whose shaping may change its widths";
        EXPECT_LE(metrics.horizontalAdvance(shown), width) << "the cut line does not fit";
        const QString qts = metrics.elidedText(c.text, Qt::ElideRight, width);
        ASSERT_TRUE(qts.endsWith(kEllipsis));
        const QString start = shown.chopped(1);
        EXPECT_TRUE(qts.startsWith(start)) << qts.toStdString() << " / " << shown.toStdString();
        EXPECT_LE(qts.size() - shown.size(), c.slack) << qts.toStdString() << " / " << shown.toStdString();
      }
    }
  }
}

}  // namespace
}  // namespace quillmere
