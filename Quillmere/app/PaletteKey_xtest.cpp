// Ctrl+K under the X11 key scheme, where text editors would take it to
// delete to the end of the line: in the main window it opens and closes the
// command palette from the message editor, from a plain text area and from
// the palette's own field, and the focused text stays as it was.
#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <memory>

#include "app/QuillmereApp.h"
#include "models/app/AppModel.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QtWait.h"

namespace quillmere {
namespace {

using testing::waitUntil;

TEST(PaletteKey, CtrlKTogglesThePaletteOverTextWithoutDeletingAnything) {
  testing::ScopedHome home;
  AppModelOptions options;
  options.demo = true;
  options.directory = home.home() / "data";
  QuillmereApp app(options, {});
  QQuickWindow* window = app.mainWindow();
  ASSERT_TRUE(window);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  window->requestActivate();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  ASSERT_EQ(app.model().phase(), AppModel::Phase::main);

  struct Case {
    const char* name;
    const char* qml;
    const char* textItem;  // the property holding the focusable text item, or none: the root
  };
  const Case cases[] = {
      {"message editor", "import QtQuick\nimport Quillmere\nMessageEditor { width: 400; height: 200 }\n", "textArea"},
      {"text area", "import QtQuick\nimport QtQuick.Controls\nTextArea { width: 400; height: 200 }\n", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The text in the window, its caret in the middle of the line.
    QQmlComponent component(qmlEngine(window));
    component.setData(c.qml, QUrl(QStringLiteral("qrc:/test/Editor.qml")));
    std::unique_ptr<QQuickItem> editor(qobject_cast<QQuickItem*>(component.create()));
    ASSERT_TRUE(editor) << qPrintable(component.errorString());
    editor->setParentItem(window->contentItem());
    editor->setZ(-1);
    editor->setProperty("text", QStringLiteral("one two"));
    QQuickItem* area = c.textItem ? editor->property(c.textItem).value<QQuickItem*>() : editor.get();
    ASSERT_TRUE(area);
    area->forceActiveFocus();
    area->setProperty("cursorPosition", 3);
    ASSERT_EQ(window->activeFocusItem(), area);

    auto ctrlK = [&] { QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier); };
    auto field = [&]() -> QQuickItem* {
      QQuickItem* focused = window->activeFocusItem();
      return focused && focused->objectName() == QStringLiteral("paletteField") ? focused : nullptr;
    };
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round);
      ctrlK();
      EXPECT_TRUE(app.model().isPaletteOpen());
      ASSERT_TRUE(waitUntil([&] { return field() != nullptr; }));
      // Typed text in the palette's own field does not keep the key either.
      for (char key : {'a', 'r', 'c', 'h'}) QTest::keyClick(window, key);
      QTest::keyClick(window, Qt::Key_Home);
      ctrlK();
      EXPECT_FALSE(app.model().isPaletteOpen());
      EXPECT_TRUE(waitUntil([&] { return window->activeFocusItem() == area; }));
      EXPECT_EQ(editor->property("text").toString(), QStringLiteral("one two"));
    }
    // Gone before the next case.
    editor.reset();
    waitUntil([] { return false; }, std::chrono::milliseconds(300));
  }
}

}  // namespace
}  // namespace quillmere
