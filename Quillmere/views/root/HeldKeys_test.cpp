// A key held while the keyboard moves: its repeats and release stay away
// from what took the keyboard, the next press goes there.
#include "views/root/HeldKeys.h"

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTest>

#include <memory>
#include <vector>

namespace quillmere {
namespace {

// `r` on the opener gives the keyboard to the editor at once, as the
// conversation table's `r` does to a new reply's body.
constexpr const char* kScene = R"(
import QtQuick

Item {
    width: 400; height: 200
    Item {
        objectName: "opener"
        focus: true
        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_R && !event.isAutoRepeat) {
                editor.forceActiveFocus()
                event.accepted = true
            }
        }
    }
    TextEdit { id: editor; objectName: "editor"; y: 40; width: 300; height: 100 }
}
)";

enum class Stroke { press, repeat, release };
struct Key {
  Stroke stroke;
  char letter;
  quint64 at;  // the X server's time, in milliseconds
  bool marked = true;  // a repeat marked as one (X11 leaves it unmarked when its events came apart)
};

// Sends the key's events to the window as the platform does: a repeat is
// a release and a press at one time.
void send(QQuickWindow& window, const Key& key) {
  const int code = key.letter == 'r' ? Qt::Key_R : Qt::Key_A;
  const QString text(QChar::fromLatin1(key.letter));
  auto deliver = [&](QEvent::Type type, bool repeat) {
    QKeyEvent event(type, code, Qt::NoModifier, text, repeat);
    event.setTimestamp(key.at);
    QCoreApplication::sendEvent(&window, &event);
  };
  const bool repeat = key.stroke == Stroke::repeat;
  if (repeat) deliver(QEvent::KeyRelease, key.marked);
  deliver(key.stroke == Stroke::release ? QEvent::KeyRelease : QEvent::KeyPress, repeat && key.marked);
}

TEST(HeldKeys, AKeyHeldAcrossAFocusChangeTypesNothingThere) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
    const char* typed;
  };
  using enum Stroke;
  const Case cases[] = {
      {"held r repeats, then a",
       {{press, 'r', 100}, {repeat, 'r', 760}, {repeat, 'r', 800}, {release, 'r', 830}, {press, 'a', 900}, {release, 'a', 950}},
       "a"},
      {"repeats X11 did not mark",
       {{press, 'r', 100}, {repeat, 'r', 760, false}, {repeat, 'r', 800, false}, {release, 'r', 830}, {press, 'a', 900}},
       "a"},
      {"a rolled over the held r", {{press, 'r', 100}, {press, 'a', 120}, {repeat, 'r', 760}, {release, 'r', 780}, {release, 'a', 790}}, "a"},
      {"r pressed again once released", {{press, 'r', 100}, {release, 'r', 180}, {press, 'r', 400}, {release, 'r', 460}}, "r"},
      {"a held in the editor repeats there", {{press, 'r', 100}, {release, 'r', 180}, {press, 'a', 300}, {repeat, 'a', 960}, {release, 'a', 990}}, "aa"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QObject owner;
    HeldKeys::install(&owner);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(kScene, QUrl(QStringLiteral("qrc:/test/Scene.qml")));
    std::unique_ptr<QQuickItem> scene(qobject_cast<QQuickItem*>(component.create()));
    ASSERT_TRUE(scene) << component.errorString().toStdString();
    QQuickWindow window;
    window.resize(400, 200);
    scene->setParentItem(window.contentItem());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* editor = scene->findChild<QQuickItem*>(QStringLiteral("editor"));
    for (const auto& key : c.keys) send(window, key);
    EXPECT_TRUE(editor->hasActiveFocus());
    EXPECT_EQ(editor->property("text").toString().toStdString(), c.typed);
  }
}

}  // namespace
}  // namespace quillmere
