// A key held while the keyboard moves: its repeats and release stay away
// from what took the keyboard, the next press goes there.
#include "views/root/HeldKeys.h"

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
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
};

TEST(HeldKeys, AKeyHeldAcrossAFocusChangeTypesNothingThere) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
    const char* typed;
  };
  using enum Stroke;
  const Case cases[] = {
      {"held r repeats, then a", {{press, 'r'}, {repeat, 'r'}, {repeat, 'r'}, {release, 'r'}, {press, 'a'}, {release, 'a'}}, "a"},
      {"a rolled over the held r", {{press, 'r'}, {press, 'a'}, {repeat, 'r'}, {release, 'r'}, {release, 'a'}}, "a"},
      {"r pressed again once released", {{press, 'r'}, {release, 'r'}, {press, 'r'}, {release, 'r'}}, "r"},
      {"a held in the editor repeats there", {{press, 'r'}, {release, 'r'}, {press, 'a'}, {repeat, 'a'}, {release, 'a'}}, "aa"},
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
    for (const auto& key : c.keys) {
      const int code = key.letter == 'r' ? Qt::Key_R : Qt::Key_A;
      const QString text(QChar::fromLatin1(key.letter));
      // A repeat comes as X11 sends it: a release and a press, both marked.
      if (key.stroke == repeat) QTest::simulateEvent(&window, false, code, Qt::NoModifier, text, true);
      QTest::simulateEvent(&window, key.stroke != release, code, Qt::NoModifier, text, key.stroke == repeat);
    }
    EXPECT_TRUE(editor->hasActiveFocus());
    EXPECT_EQ(editor->property("text").toString().toStdString(), c.typed);
  }
}

}  // namespace
}  // namespace quillmere
