/*
 * Checks the key arithmetic on plain numbers, then the same keys on real QML items. The second
 * test builds a Flickable, a ScrollView and a plain Item, sends each a key through scroll, and
 * reads the position back from the Flickable that should have moved.
 */
#include "views/design/ScrollKeys.h"

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <memory>

namespace quillmere {
namespace {

TEST(ScrollKeys, EachKeyMovesAsFarAsItSaysWithinTheEnds) {
  // A view showing 400 points of content that scrolls from 0 to 1000.
  struct Case {
    const char* name;
    int key;
    int modifiers;
    double contentY;
    std::optional<double> expected;
  } cases[] = {
      {"Down a line", Qt::Key_Down, 0, 100, 140},
      {"Up a line", Qt::Key_Up, 0, 100, 60},
      {"Up at the top stays", Qt::Key_Up, 0, 0, 0},
      {"Page Down keeps a line of the page before", Qt::Key_PageDown, 0, 100, 460},
      {"Page Down near the end stops there", Qt::Key_PageDown, 0, 900, 1000},
      {"Page Up", Qt::Key_PageUp, 0, 500, 140},
      {"Home", Qt::Key_Home, 0, 700, 0},
      {"End", Qt::Key_End, 0, 0, 1000},
      {"the keypad's End", Qt::Key_End, Qt::KeypadModifier, 0, 1000},
      {"Ctrl+End is not the view's", Qt::Key_End, Qt::ControlModifier, 0, std::nullopt},
      {"a letter does not scroll", Qt::Key_J, 0, 0, std::nullopt},
  };
  // With 400 points shown, a page is 400 - 40 = 360: Page Down takes 100 to 460, and 900 to 1260,
  // which is cut to 1000.
  for (const auto& c : cases)
    EXPECT_EQ(ScrollKeys::contentY(c.key, c.modifiers, c.contentY, 400, 0, 1000), c.expected) << c.name;
}

TEST(ScrollKeys, ScrollsAFlickableAndTheOneAScrollViewHolds) {
  QQmlEngine engine;
  QQmlComponent component(&engine);
  component.setData(R"(
import QtQuick
import QtQuick.Controls
Item {
    Flickable { objectName: "flickable"; width: 200; height: 200; contentHeight: 1000 }
    ScrollView {
        objectName: "scrollView"; width: 200; height: 200
        contentHeight: 600
        Item { width: 200; height: 600 }
    }
    Item { objectName: "plain"; width: 200; height: 200 }
}
)", QUrl(QStringLiteral("qrc:/test/Views.qml")));
  std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem*>(component.create()));
  ASSERT_TRUE(root) << component.errorString().toStdString();
  auto* flickable = root->findChild<QQuickItem*>(QStringLiteral("flickable"));
  auto* scrollView = root->findChild<QQuickItem*>(QStringLiteral("scrollView"));
  // The position is read from the Flickable inside, since that is the item scroll moves when given
  // a ScrollView.
  auto* inner = scrollView->property("contentItem").value<QQuickItem*>();
  ASSERT_TRUE(inner);

  // The end is 1000 of content less the 200 shown, with no margins: 800.
  EXPECT_TRUE(ScrollKeys::scroll(flickable, Qt::Key_End, 0));
  EXPECT_EQ(flickable->property("contentY").toDouble(), 800);
  // A page here is 200 - 40 = 160, short of the end at 600 - 200 = 400.
  EXPECT_TRUE(ScrollKeys::scroll(scrollView, Qt::Key_PageDown, 0));
  EXPECT_EQ(inner->property("contentY").toDouble(), 160);
  // A plain Item has no contentItem property, so the lookup yields null and scroll returns false.
  EXPECT_FALSE(ScrollKeys::scroll(root->findChild<QQuickItem*>(QStringLiteral("plain")), Qt::Key_End, 0));
  EXPECT_FALSE(ScrollKeys::scroll(flickable, Qt::Key_Tab, 0));
}

}  // namespace
}  // namespace quillmere
