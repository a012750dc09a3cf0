// The rules, snippets, notifications, AI and privacy panes in the settings
// window as the application opens it: the rule editor sheet with its keys,
// typing into a snippet, and the switches that follow their keys.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QQuickItem>

#include "app/QuillmereApp.h"
#include "models/app/AppModel.h"
#include "models/settings/RulesSettingsModel.h"
#include "models/settings/SettingsPane.h"
#include "platform/Settings.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QtWait.h"
#include "tests/support/qt/QuickItems.h"

namespace quillmere {
namespace {

using testing::waitUntil;

using testing::itemsNamed;

// Each test gets its own application over a fresh data folder under a scoped home, without the
// demo option, so no rule exists until a test adds one.
class SettingsPanesTest : public ::testing::Test {
 protected:
  SettingsPanesTest() {
    options.directory = home.home() / "data";
    app = std::make_unique<QuillmereApp>(options, LaunchSteps{}, false);
  }

  // Takes the pane by name and lets SettingsTabs turn it into an index, so these tests don't
  // depend on the order of the tabs. Activation is only a request to the window system, hence the
  // 50 ms of events before the window is handed back. Returns null when there is no window.
  QQuickWindow* openOn(const char* pane) {
    app->showSettings();
    QQuickWindow* window = app->settingsWindow();
    if (!window) return nullptr;
    window->setProperty("currentIndex", SettingsTabs::indexOf(QString::fromLatin1(pane)));
    window->requestActivate();
    testing::processEventsFor(std::chrono::milliseconds(50));
    return window;
  }
  // Sends the press and the release straight to the window, which passes them on to whatever has
  // its focus, then runs events so that queued reactions are done before the caller checks.
  static void press(QQuickWindow* window, int key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &down);
    QCoreApplication::sendEvent(window, &up);
    testing::processEventsFor(std::chrono::milliseconds(20));
  }
  // The type parameter is for objects that aren't items, such as the rule editor sheet, which is
  // looked up as a plain QObject. Null when nothing has that name.
  template <class T = QQuickItem>
  static T* named(QQuickWindow* window, const char* name) {
    return window->findChild<T*>(QString::fromLatin1(name));
  }

  // Members are destroyed in reverse order, so the application goes before the home its files live
  // in.
  testing::ScopedHome home;
  AppModelOptions options;
  std::unique_ptr<QuillmereApp> app;
};

TEST_F(SettingsPanesTest, TheRuleEditorSheetConfirmsWithReturnOnlyWhenCompleteAndEscapeCancels) {
  QQuickWindow* window = openOn("rules");
  ASSERT_NE(window, nullptr);
  auto* rules = window->findChild<RulesSettingsModel*>();
  ASSERT_NE(rules, nullptr);
  auto* empty = named(window, "rulesEmpty");
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->isVisible());
  EXPECT_FALSE(named(window, "applyRulesButton")->isEnabled());

  rules->addRule();
  auto* sheet = named<QObject>(window, "ruleEditor");
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(waitUntil([&] { return sheet->property("visible").toBool(); }));
  auto* confirm = named(window, "ruleConfirmButton");
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(confirm->property("text").toString(), "Add Rule");
  EXPECT_FALSE(confirm->isEnabled());
  press(window, Qt::Key_Return);  // not complete: stays open
  EXPECT_TRUE(rules->editor());

  // The value of the first condition was all the draft lacked: the button is enabled at once, and
  // the same key that did nothing before now confirms.
  rules->editor()->setConditionValue(0, "example.com");
  EXPECT_TRUE(confirm->isEnabled());
  press(window, Qt::Key_Return);
  EXPECT_FALSE(rules->editor());
  // The editor is gone at once, but the sheet may take a while to hide, so its visibility is
  // waited for.
  ASSERT_TRUE(waitUntil([&] { return !sheet->property("visible").toBool(); }));
  ASSERT_EQ(app->model().rules().size(), 1u);
  EXPECT_FALSE(empty->isVisible());
  EXPECT_TRUE(named(window, "applyRulesButton")->isEnabled());

  rules->edit(QString::fromStdString(app->model().rules()[0].id.uuidString()));
  ASSERT_TRUE(waitUntil([&] { return sheet->property("visible").toBool(); }));
  rules->editor()->setName("Changed");
  press(window, Qt::Key_Escape);
  EXPECT_FALSE(rules->editor());
  // The rule was added without a name, so an empty name shows that "Changed" stayed in the dropped
  // draft.
  EXPECT_EQ(app->model().rules()[0].name, "");
}

TEST_F(SettingsPanesTest, TypingIntoASnippetStoresIt) {
  QQuickWindow* window = openOn("snippets");
  ASSERT_NE(window, nullptr);
  QList<QQuickItem*> texts;
  itemsNamed(window->contentItem(), QStringLiteral("snippetText"), texts);
  ASSERT_EQ(texts.size(), 2);
  // An edit as typing makes it, at the start of the text.
  QMetaObject::invokeMethod(texts[0], "insert", Q_ARG(int, 0), Q_ARG(QString, QStringLiteral("x")));
  EXPECT_TRUE(app->model().snippets()[0].text.starts_with("xHi "));
  // Read back from the settings with no save step in between: the edit itself writes them.
  EXPECT_EQ(Settings::standard().value("snippets")[0]["text"], app->model().snippets()[0].text);
  QList<QQuickItem*> after;
  itemsNamed(window->contentItem(), QStringLiteral("snippetText"), after);
  EXPECT_EQ(after, texts);  // the same fields: nothing was rebuilt
}

}  // namespace
}  // namespace quillmere
