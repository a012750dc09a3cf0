#include "views/design/ScrollReveal.h"

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <memory>

namespace quillmere {
namespace {

TEST(ScrollReveal, MovesAsLittleAsShowsTheRangeWithRoom) {
  // A view showing 400 points of content that scrolls from 0 to 1000, 24 of room.
  struct Case {
    const char* name;
    double contentY, top, bottom, expected;
  } cases[] = {
      {"shown already", 100, 200, 220, 100},
      {"shown but for its room above", 100, 110, 130, 86},
      {"above what shows", 300, 40, 60, 16},
      {"below what shows", 0, 600, 620, 244},
      {"taller than the view: its top", 0, 500, 1000, 476},
      {"near the start: not before it", 50, 10, 30, 0},
      {"near the end: not past it", 900, 1390, 1400, 1000},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ScrollReveal::contentY(c.contentY, 400, c.top, c.bottom, 24, 0, 1000), c.expected) << c.name;
}

// A page that scrolls, holding below its fold a box that scrolls too (a
// signature editor in a settings pane), with an item near the box's end,
// one under the pointer, and a field taller than the box whose caret
// stands near its end.
constexpr char kNested[] = R"(
import QtQuick
Flickable {
    width: 200; height: 200; contentHeight: 1000
    Item { objectName: "aside"; width: 200; height: 20 }
    Flickable {
        objectName: "box"
        y: 600; width: 200; height: 100; contentHeight: 500
        Item { objectName: "field"; y: 400; width: 200; height: 20 }
        Item { objectName: "pointed"; y: 400; width: 200; height: 20; property bool hovered: true }
        Item {
            objectName: "body"; y: 0; width: 200; height: 500
            property bool readOnly: false
            property rect cursorRectangle: Qt.rect(0, 300, 2, 20)
        }
    }
}
)";

class ScrollRevealNested : public ::testing::Test {
 protected:
  void SetUp() override {
    QQmlComponent component(&engine_);
    component.setData(kNested, QUrl(QStringLiteral("qrc:/test/Nested.qml")));
    page_.reset(qobject_cast<QQuickItem*>(component.create()));
    ASSERT_TRUE(page_) << component.errorString().toStdString();
    box_ = item("box");
  }
  QQuickItem* item(const char* name) { return page_->findChild<QQuickItem*>(QLatin1String(name)); }
  double contentY(QQuickItem* view) { return view->property("contentY").toDouble(); }

  QQmlEngine engine_;
  std::unique_ptr<QQuickItem> page_;
  QQuickItem* box_ = nullptr;
};

// Every view around what the keyboard reached scrolls, innermost first:
// the box brings the item to its bottom with room (420 + 24 - 100), then
// the page brings in that part of the box (600 + 76 + 24 - 200). A field
// shows its caret (320 + 24 - 100), not its top.
TEST_F(ScrollRevealNested, FollowsWhatTheKeyboardReached) {
  struct Case {
    const char* name;
    const char* item;
    double boxY, pageY;
  } cases[] = {
      {"an item", "field", 344, 500},
      {"under the pointer", "pointed", 0, 0},
      {"a field's caret", "body", 244, 500},
  };
  for (const auto& c : cases) {
    box_->setProperty("contentY", 0);
    page_->setProperty("contentY", 0);
    ScrollReveal::follow(item(c.item));
    EXPECT_EQ(contentY(box_), c.boxY) << c.name;
    EXPECT_EQ(contentY(page_.get()), c.pageY) << c.name;
  }
}

// A row of chips wider than its view scrolls sideways to the chip the
// keyboard reached, and back to one before it.
TEST(ScrollReveal, ARowWiderThanItsViewScrollsSideways) {
  QQmlEngine engine;
  QQmlComponent component(&engine);
  component.setData(R"(
import QtQuick
Flickable {
    width: 200; height: 24; contentWidth: 600; contentHeight: 24
    flickableDirection: Flickable.HorizontalFlick
    Item { objectName: "first"; x: 12; width: 60; height: 24 }
    Item { objectName: "last"; x: 500; width: 80; height: 24 }
}
)", QUrl(QStringLiteral("qrc:/test/Row.qml")));
  std::unique_ptr<QQuickItem> row(qobject_cast<QQuickItem*>(component.create()));
  ASSERT_TRUE(row) << component.errorString().toStdString();
  auto* first = row->findChild<QQuickItem*>(QStringLiteral("first"));
  auto* last = row->findChild<QQuickItem*>(QStringLiteral("last"));
  ScrollReveal::follow(last);
  EXPECT_EQ(row->property("contentX").toDouble(), 400);  // its end and the room: 580 + 24 - 200, kept within 400
  EXPECT_EQ(row->property("contentY").toDouble(), 0);
  ScrollReveal::follow(first);
  EXPECT_EQ(row->property("contentX").toDouble(), 0);
}

}  // namespace
}  // namespace quillmere
