// Triage's keys sent as real key events to an offscreen window holding a
// focused list with its own single-key shortcut, a text field and a menu;
// the filter hands the keys it takes to a recording handler (what each
// key does to the model is triage's test).
#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

#include "tests/support/qt/QtWait.h"
#include "views/reader/TriageKeyFilter.h"

namespace quillmere {
namespace {

using testing::waitUntil;

class TriageKeyFilterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QQmlComponent component(&engine_);
    component.setData(R"(
import QtQuick
import QtQuick.Controls
Item {
    id: root
    property string listKeys
    property int shortcuts: 0
    width: 400; height: 300
    FocusScope {
        objectName: "list"
        anchors.fill: parent
        focus: true
        Keys.onPressed: (event) => {
            // Modifier keys pressed on their own are not of interest here.
            if (event.key < Qt.Key_Shift || event.key > Qt.Key_Alt)
                root.listKeys += event.text || "<" + event.key + ">"
            event.accepted = true
        }
    }
    Shortcut { sequence: "E"; context: Qt.WindowShortcut; onActivated: root.shortcuts += 1 }
    TextField { objectName: "field"; y: 100; width: 200 }
    Menu { objectName: "menu"; MenuItem { text: "One" } }
}
)",
                      QUrl(QStringLiteral("qrc:/test/TriageKeys.qml")));
    root_.reset(qobject_cast<QQuickItem*>(component.create()));
    ASSERT_TRUE(root_) << qPrintable(component.errorString());
    root_->setParentItem(window_.contentItem());
    window_.resize(400, 300);
    window_.show();
    window_.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    list()->forceActiveFocus();
    ASSERT_TRUE(waitUntil([&] { return window_.activeFocusItem() == list(); }));
    filter_.setHandler([this](int key, const QString& text) {
      calls_.push_back(key == Qt::Key_Escape ? std::string("escape") : text.toStdString());
      if (onKey_) onKey_();
    });
    filter_.install(&window_);
  }

  QQuickItem* child(const char* name) { return root_->findChild<QQuickItem*>(QString::fromLatin1(name)); }
  QQuickItem* list() { return child("list"); }
  QString listKeys() const { return root_->property("listKeys").toString(); }
  // The calls one key made.
  std::vector<std::string> callsOf(const std::function<void()>& keys) {
    calls_.clear();
    keys();
    return calls_;
  }

  QQmlEngine engine_;
  QQuickWindow window_;
  std::unique_ptr<QQuickItem> root_;
  std::vector<std::string> calls_;
  std::function<void()> onKey_;
  TriageKeyFilter filter_;
};

using Calls = std::vector<std::string>;

TEST_F(TriageKeyFilterTest, EachKeyActsOnceAndIsConsumed) {
  struct Case {
    char key;
    Qt::KeyboardModifiers modifiers;
    Calls calls;
  };
  const Case cases[] = {
      {'e', {}, {"e"}},         {'E', Qt::ShiftModifier, {"E"}}, {'#', Qt::ShiftModifier, {"#"}},
      {'h', {}, {"h"}},         {'s', {}, {"s"}},                {'r', {}, {"r"}},
      {'j', {}, {"j"}},         {'k', {}, {"k"}},                {'z', {}, {"z"}},
      {'Z', Qt::ShiftModifier, {"Z"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(callsOf([&] { QTest::keyClick(&window_, c.key, c.modifiers); }), c.calls) << c.key;
  EXPECT_EQ(callsOf([&] { QTest::keyClick(&window_, Qt::Key_Escape); }), Calls{"escape"});
  // None reached the list, nor the list's own "E" shortcut.
  EXPECT_EQ(listKeys(), "");
  EXPECT_EQ(root_->property("shortcuts").toInt(), 0);
}

TEST_F(TriageKeyFilterTest, OtherKeysAndHeldModifiersPassOnUntouched) {
  struct Case {
    int key;  // a character, or a Qt::Key for keys without one
    Qt::KeyboardModifiers modifiers;
  };
  const Case cases[] = {
      {'x', {}}, {'1', {}}, {Qt::Key_Down, {}}, {Qt::Key_Left, {}},
      {'e', Qt::ControlModifier}, {'h', Qt::AltModifier}, {'s', Qt::MetaModifier},
      {'E', Qt::ControlModifier | Qt::ShiftModifier},
  };
  for (const auto& c : cases) {
    root_->setProperty("listKeys", QString());
    auto calls = callsOf([&] {
      if (c.key < 128)
        QTest::keyClick(&window_, static_cast<char>(c.key), c.modifiers);
      else
        QTest::keyClick(&window_, static_cast<Qt::Key>(c.key), c.modifiers);
    });
    EXPECT_TRUE(calls.empty()) << c.key;
    EXPECT_FALSE(listKeys().isEmpty()) << c.key;
  }
}

TEST_F(TriageKeyFilterTest, TextFieldsAndMenusKeepTheirKeys) {
  QQuickItem* field = child("field");
  field->forceActiveFocus();
  ASSERT_TRUE(waitUntil([&] { return field->hasActiveFocus(); }));
  EXPECT_TRUE(callsOf([&] {
                for (char key : {'e', 's', 'h'}) QTest::keyClick(&window_, key);
              }).empty());
  EXPECT_EQ(field->property("text").toString(), "esh");

  QObject* menu = root_->findChild<QObject*>(QStringLiteral("menu"));
  ASSERT_TRUE(menu);
  QMetaObject::invokeMethod(menu, "open");
  ASSERT_TRUE(waitUntil([&] { return menu->property("opened").toBool(); }));
  EXPECT_TRUE(callsOf([&] { QTest::keyClick(&window_, 'e'); }).empty());
  // Escape closes the menu and stays in triage.
  EXPECT_TRUE(callsOf([&] { QTest::keyClick(&window_, Qt::Key_Escape); }).empty());
  EXPECT_TRUE(waitUntil([&] { return !menu->property("visible").toBool(); }));

  list()->forceActiveFocus();
  EXPECT_EQ(callsOf([&] { QTest::keyClick(&window_, Qt::Key_Escape); }), Calls{"escape"});
}

TEST_F(TriageKeyFilterTest, InstallingTwiceKeepsOneFilterAndRemovingLetsKeysThrough) {
  filter_.install(&window_);
  EXPECT_TRUE(filter_.installed());
  EXPECT_EQ(callsOf([&] { QTest::keyClick(&window_, 'e'); }).size(), 1u);

  filter_.remove();
  filter_.remove();
  EXPECT_FALSE(filter_.installed());

  EXPECT_TRUE(callsOf([&] { QTest::keyClick(&window_, 'e'); }).empty());
  EXPECT_EQ(root_->property("shortcuts").toInt(), 1);  // the list's own shortcut had it
  EXPECT_TRUE(callsOf([&] { QTest::keyClick(&window_, 'j'); }).empty());
  EXPECT_EQ(listKeys(), "j");

  // The bar's properties: on screen with a window installs, off removes.
  filter_.setWindow(&window_);
  filter_.setActive(true);
  EXPECT_TRUE(filter_.installed());
  filter_.setActive(false);
  EXPECT_FALSE(filter_.installed());

  // A reply docks the composer, which takes the bar and its filter away
  // while the key is being handled; the next key goes to the window.
  filter_.setActive(true);
  onKey_ = [&] { filter_.setActive(false); };
  EXPECT_EQ(callsOf([&] { QTest::keyClick(&window_, 'r'); }), Calls{"r"});
  EXPECT_TRUE(callsOf([&] { QTest::keyClick(&window_, 'r'); }).empty());
}

}  // namespace
}  // namespace quillmere
