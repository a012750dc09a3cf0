// The tray picture: the count's text, the spoken label, the size of the
// drawn picture, its one colour, and the cache.
#include "desktop/MenuBarLabel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include <QFont>
#include <QFontMetricsF>

#include "tests/support/TempDir.h"

namespace quillmere {
namespace {

constexpr const char* kMark =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><rect x="2" y="2" width="12" height="12"/></svg>)";

QString writeMark(const testing::TempDir& dir, const char* name) {
  auto file = dir.path() / name;
  std::ofstream(file) << kMark;
  return QString::fromStdString(file.string());
}

using testing::TempDir;

TEST(MenuBarLabelTest, TextsFollowTheCount) {
  struct Case {
    int count;
    const char* text;
    const char* spoken;
    const char* symbol;
  };
  const Case cases[] = {
      {-4, "", "Quillmere", "envelope"},
      {0, "", "Quillmere", "envelope"},
      {5, "5", "Quillmere, 5 unread", "envelope.badge"},
      {99, "99", "Quillmere, 99 unread", "envelope.badge"},
      {100, "99+", "Quillmere, 100 unread", "envelope.badge"},
      {5000, "99+", "Quillmere, 5000 unread", "envelope.badge"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    EXPECT_EQ(MenuBarLabel::text(c.count), QString::fromUtf8(c.text));
    EXPECT_EQ(MenuBarLabel::accessibleText(c.count), QString::fromUtf8(c.spoken));
    EXPECT_EQ(MenuBarLabel::fallbackSymbol(c.count), QString::fromUtf8(c.symbol));
  }
}

TEST(MenuBarLabelTest, PictureIsTheMarkThenAGapAndTheText) {
  TempDir dir;
  const QString mark = writeMark(dir, "mark.svg");
  const QColor colour(0x20, 0x40, 0x80);

  QImage alone = MenuBarLabel::image("", colour, 2, mark);
  ASSERT_FALSE(alone.isNull());
  EXPECT_EQ(alone.size(), QSize(32, 32));
  EXPECT_EQ(alone.deviceIndependentSize(), QSizeF(16, 16));

  QFont font;
  font.setPixelSize(13);
  font.setWeight(QFont::Medium);
  QImage seven = MenuBarLabel::image("7", colour, 1, mark);
  EXPECT_EQ(seven.width(), 16 + 4 + static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance("7"))));
  EXPECT_EQ(seven.height(), 16);

  // One colour: every drawn pixel is the colour, only its coverage varies;
  // the text is drawn right of the mark.
  bool textDrawn = false;
  for (int y = 0; y < seven.height(); ++y)
    for (int x = 0; x < seven.width(); ++x) {
      QColor pixel = seven.pixelColor(x, y);
      if (pixel.alpha() < 255) continue;
      EXPECT_EQ(pixel.rgb(), colour.rgb()) << x << "," << y;
      textDrawn |= x >= 20;
    }
  EXPECT_TRUE(textDrawn);
}

TEST(MenuBarLabelTest, PicturesAreKeptButAMissingMarkIsTriedAgain) {
  TempDir dir;
  const QString mark = writeMark(dir, "mark.svg");
  QImage first = MenuBarLabel::image("12", Qt::black, 2, mark);
  QImage second = MenuBarLabel::image("12", Qt::black, 2, mark);
  EXPECT_EQ(first.cacheKey(), second.cacheKey());
  EXPECT_NE(MenuBarLabel::image("12", Qt::white, 2, mark).cacheKey(), first.cacheKey());

  const QString later = QString::fromStdString((dir.path() / "later.svg").string());
  EXPECT_TRUE(MenuBarLabel::image("3", Qt::black, 2, later).isNull());
  writeMark(dir, "later.svg");
  EXPECT_FALSE(MenuBarLabel::image("3", Qt::black, 2, later).isNull());
}

}  // namespace
}  // namespace quillmere
