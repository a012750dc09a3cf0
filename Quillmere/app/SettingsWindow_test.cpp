// The settings window as the application opens it: its tabs and panes,
// the tint, the General pane's error line and the colour panel's link.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string_view>

#include <QFontMetricsF>
#include <QPointer>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>

#include "app/QuillmereApp.h"
#include "desktop/Autostart.h"
#include "models/app/AccentStore.h"
#include "models/app/AppModel.h"
#include "models/settings/ColorPanel.h"
#include "models/settings/GeneralSettingsModel.h"
#include "models/settings/SettingsPane.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QtWait.h"
#include "tests/support/qt/QuickItems.h"
#include "views/design/Theme.h"
#include "views/design/Typography.h"

namespace quillmere {
namespace {

using testing::ScopedHome;
using testing::waitUntil;

using testing::itemsNamed;

// Plays the user's part: pointAt emits the signal a real panel sends when a colour is picked,
// while calls from the application to the panel do nothing.
class FakeColorPanel : public ColorPanel {
 public:
  void setColor(const QColor&) override {}
  void bringToFront() override {}
  void pointAt(const QColor& color) { Q_EMIT colorChanged(color); }
};

// Runs over the demo mail, which gives the Accounts pane an account to show. The window is not
// opened by the fixture, so a test can prepare shared state first.
class SettingsWindowTest : public ::testing::Test {
 protected:
  SettingsWindowTest() {
    options.demo = true;
    options.directory = home.home() / "data";
    app = std::make_unique<QuillmereApp>(options, LaunchSteps{}, false);
  }
  // The accent store is shared by the whole process and outlives the fixture, so a colour chosen
  // in one test would tint the next. The body runs before the members go, so the application is
  // still there when the choice is reset.
  ~SettingsWindowTest() override { AccentStore::shared().setChoice(AccentChoice()); }

  QQuickWindow* open() {
    app->showSettings();
    return app->settingsWindow();
  }
  // Evaluates in the window's own QML context with the window as scope object, so a bare
  // "palette.highlight" means the window's palette as its bindings see it.
  static QVariant evaluate(QQuickWindow* window, const char* expression) {
    QQmlExpression qml(qmlContext(window), window, QString::fromLatin1(expression));
    return qml.evaluate();
  }
  template <class T = QQuickItem>
  static T* item(QQuickWindow* window, const char* name) {
    return window->findChild<T*>(QString::fromLatin1(name));
  }

  ScopedHome home;
  AppModelOptions options;
  std::unique_ptr<QuillmereApp> app;
};

TEST_F(SettingsWindowTest, OpensOnGeneralWithItsNinePanesBuiltTogetherInTheTabsOrder) {
  QQuickWindow* window = open();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->size(), QSize(700, 580));
  // Equal limits mean that the user can't resize the window.
  EXPECT_EQ(window->minimumSize(), window->maximumSize());
  EXPECT_EQ(window->property("currentIndex").toInt(), 0);

  // Each tab, chosen by its button, shows the view of its own pane: the
  // views are named here by pane, not by place, so a pane shown under
  // another's tab fails as much as a pane missing.
  const std::map<SettingsPane, const char*> views = {
      {SettingsPane::general, "generalSettings"},
      {SettingsPane::accounts, "accountsSettings"},
      {SettingsPane::ai, "aiSettings"},
      {SettingsPane::agents, "connectionSettings"},
      {SettingsPane::notifications, "notificationSettings"},
      {SettingsPane::rules, "rulesSettings"},
      {SettingsPane::snippets, "snippetSettings"},
      {SettingsPane::privacy, "privacySettings"},
      {SettingsPane::shortcuts, "shortcutSettings"},
  };
  const auto& tabs = settingsTabs();
  // A pane added to the tabs without a view named above stops the test here, before views.at could
  // throw for it in the loop.
  ASSERT_EQ(views.size(), tabs.size());
  auto* panes = item(window, "settingsPanes");
  ASSERT_NE(panes, nullptr);
  // Child items come in the order they were built, so the pane at place i has to belong to tab i.
  // All of them exist before any tab is clicked.
  const QList<QQuickItem*> built = panes->childItems();
  ASSERT_EQ(built.size(), qsizetype(tabs.size()));
  ASSERT_TRUE(built[0]->isVisible());
  for (size_t i = 0; i < tabs.size(); ++i) {
    // Built from data and size, so the title needs no terminating null.
    const QString title = QString::fromUtf8(tabs[i].title.data(), qsizetype(tabs[i].title.size()));
    SCOPED_TRACE(title.toStdString());
    EXPECT_EQ(built[qsizetype(i)]->objectName().toStdString(), views.at(tabs[i].pane));
    QQuickItem* tab = testing::itemNamed(window->contentItem(), "settingsTab-" + title);
    ASSERT_NE(tab, nullptr);
    // Goes through the tab's own signal instead of setting currentIndex, so the link from button
    // to index is tested too.
    QMetaObject::invokeMethod(tab, "clicked");
    EXPECT_EQ(window->property("currentIndex").toInt(), int(i));
    for (QQuickItem* pane : built)
      EXPECT_EQ(pane->isVisible(), pane == built[qsizetype(i)]) << pane->objectName().toStdString();
  }
  window->setProperty("currentIndex", 0);

  // The shortcut card is built with the rest: 16 key texts in the
  // 12-point medium monospaced font.
  QList<QQuickItem*> keys;
  itemsNamed(window->contentItem(), QStringLiteral("shortcutKeys"), keys);
  ASSERT_EQ(keys.size(), 16);
  EXPECT_EQ(keys[3]->property("text").toString(), "Ctrl+F  /  /");
  const QFont font = keys[0]->property("font").value<QFont>();
  EXPECT_EQ(font, Typography::instance().monospaced(12, QFont::Medium));
  EXPECT_EQ(font.weight(), QFont::Medium);
  // Measured, not read from the font's own flag: some monospaced fonts
  // (Noto Sans Mono among them) leave their fixed-pitch flag unset.
  const QFontMetricsF metrics(font);
  // A narrow and a wide letter: only a font with a fixed pitch gives both the same advance.
  EXPECT_EQ(metrics.horizontalAdvance(QLatin1Char('i')), metrics.horizontalAdvance(QLatin1Char('W')));
}

TEST_F(SettingsWindowTest, ClosedAndOpenedAgainItStartsOnGeneral) {
  QQuickWindow* window = open();
  // Index 8 is the last of the nine tabs, far from the 0 expected after reopening.
  window->setProperty("currentIndex", 8);
  EXPECT_TRUE(item(window, "shortcutSettings")->isVisible());
  window->close();
  QPointer<QQuickWindow> closed = window;
  // The pointer turns null when the window is destroyed, not merely hidden, so the next open has
  // to build a new one.
  ASSERT_TRUE(waitUntil([&] { return closed.isNull(); }));
  QQuickWindow* again = open();
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(again->isVisible());
  EXPECT_EQ(again->property("currentIndex").toInt(), 0);
}

// Once the window has drawn, the Accounts pane makes the first account's
// form in its hidden tab; the tab then shows that form, not another.
TEST_F(SettingsWindowTest, TheAccountsTabShowsTheFormMadeAheadWhileItWasHidden) {
  QQuickWindow* window = open();
  ASSERT_NE(window, nullptr);
  auto forms = [&] {
    QList<QQuickItem*> found;
    itemsNamed(window->contentItem(), QStringLiteral("accountEditorForm"), found);
    return found;
  };
  // Events have to run here, since the form is made only after the window has drawn.
  ASSERT_TRUE(waitUntil([&] { return forms().size() == 1; }));
  // Guarded, so if the pane threw this form away the wait below would fail instead of reading a
  // deleted item.
  QPointer<QQuickItem> ahead = forms().front();
  QQuickItem* pane = item(window, "accountsSettings");
  EXPECT_FALSE(pane->isVisible());
  QObject* accounts = pane->property("accounts").value<QObject*>();
  EXPECT_EQ(accounts->property("selection").toString(), "") << "nothing is selected before the pane appears";

  window->setProperty("currentIndex", 1);
  ASSERT_TRUE(waitUntil([&] { return pane->isVisible() && ahead && ahead->isVisible(); }));
  // Carries out pending deleteLater calls now, so a form that was being replaced can't linger and
  // blur the count.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(forms().size(), 1);
  EXPECT_EQ(forms().front(), ahead.data());
  // The form gets the pane's width less 230: a pane 700 wide would give it 470.
  EXPECT_NEAR(ahead->width(), pane->width() - 230, 0.5) << "laid out at the size it shows at";
  const Account& first = app->model().accounts().front();
  // Showing the pane is what selects the first account; until then the selection was empty
  // although its form existed.
  EXPECT_EQ(accounts->property("selection").toString().toStdString(), first.id);
  QList<QQuickItem*> addresses;
  itemsNamed(ahead, QStringLiteral("accountEditorAddress"), addresses);
  ASSERT_EQ(addresses.size(), 1);
  EXPECT_EQ(addresses.front()->property("text").toString().toStdString(), first.address);
}

TEST_F(SettingsWindowTest, ANewAccentRetintsTheOpenWindowAtOnce) {
  QQuickWindow* window = open();
  EXPECT_EQ(evaluate(window, "palette.highlight").value<QColor>(), Theme::instance().accent());
  AccentStore::shared().setChoice(AccentChoice::named(AccentChoice::Kind::teal));
  const QColor teal = AccentChoice::named(AccentChoice::Kind::teal).color(Theme::instance().dark(), QColor());
  // No events are run between the choice and this check, so the palette has to follow within the
  // setChoice call itself.
  EXPECT_EQ(evaluate(window, "palette.highlight").value<QColor>(), teal);
  EXPECT_EQ(item(window, "accentName")->property("text").toString(), "Teal");
  // The selection moves to the new swatch.
  AccentStore::shared().setChoice(AccentChoice::named(AccentChoice::Kind::blue));
  for (const char* name : {"accentSwatch-blue", "accentSwatch-teal"}) {
    QQuickItem* swatch = testing::itemNamed(window->contentItem(), QString::fromLatin1(name));
    ASSERT_NE(swatch, nullptr) << name;
    // Comparing with a string_view compares the characters; two plain char pointers would compare
    // addresses.
    EXPECT_EQ(swatch->property("isSelected").toBool(), name == std::string_view("accentSwatch-blue")) << name;
  }
}

TEST_F(SettingsWindowTest, TheLoginErrorShowsUnderItsSwitch) {
  QQuickWindow* window = open();
  auto* general = window->findChild<GeneralSettingsModel*>();
  ASSERT_NE(general, nullptr);
  // A regular file is put where the autostart folder belongs, so the entry can't be written. The
  // folder above it has to exist first, or the file itself couldn't be created.
  const auto folder = Autostart::entryFile().parent_path();
  std::filesystem::create_directories(folder.parent_path());
  std::ofstream(folder) << "not a folder";
  general->setLaunchAtLogin(true);

  auto* row = item(window, "launchAtLoginSwitch");
  ASSERT_NE(row, nullptr);
  auto* note = row->findChild<QQuickItem*>(QStringLiteral("rowNote"));
  ASSERT_NE(note, nullptr);
  EXPECT_TRUE(note->isVisible());
  EXPECT_EQ(note->property("text").toString(), general->loginError());
  // The switch shows what was achieved, not what was asked for: after the failure it is off again.
  EXPECT_FALSE(row->findChild<QQuickItem*>(QStringLiteral("switch"))->property("checked").toBool());

  std::filesystem::remove(folder);
  // With the file out of the way the same call succeeds, which clears the note and leaves the
  // switch on.
  general->setLaunchAtLogin(true);
  EXPECT_FALSE(note->isVisible());
  EXPECT_TRUE(row->findChild<QQuickItem*>(QStringLiteral("switch"))->property("checked").toBool());
}

TEST_F(SettingsWindowTest, TheColourPanelCountsOnlyWhileTheButtonIsOnScreen) {
  FakeColorPanel panel;
  // The store of the shared panel gets a pointer to a local object, so it is set back to null at
  // the end, before the panel goes out of scope.
  ColorPanel::installShared(&panel);
  QQuickWindow* window = open();
  auto* button = item(window, "customAccentButton");
  ASSERT_NE(button, nullptr);
  QMetaObject::invokeMethod(button, "clicked");
  // A second click must not link the panel twice: the single pointAt below has to give one save,
  // not two.
  QMetaObject::invokeMethod(button, "clicked");
  int saves = 0;
  auto counting = QObject::connect(&AccentStore::shared(), &AccentStore::didChange, [&] { ++saves; });
  panel.pointAt(QColor(255, 0, 0));
  // Red 255 lands in the top byte of the number, giving 0xFF0000.
  EXPECT_EQ(AccentStore::shared().choice(), AccentChoice::custom(0xFF0000));
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(item(window, "accentName")->property("text").toString(), "Custom");

  // Another pane: the panel may stay open, its colours change nothing.
  window->setProperty("currentIndex", 8);
  panel.pointAt(QColor(0, 0, 255));
  // Blue was pointed at while another pane was showing, so the choice is still red.
  EXPECT_EQ(AccentStore::shared().choice(), AccentChoice::custom(0xFF0000));
  window->setProperty("currentIndex", 0);
  // After coming back to General, a new click on the button links the panel again.
  QMetaObject::invokeMethod(button, "clicked");
  panel.pointAt(QColor(0, 0, 255));
  EXPECT_EQ(AccentStore::shared().choice(), AccentChoice::custom(0x0000FF));

  QPointer<QQuickWindow> closing = window;
  window->close();
  ASSERT_TRUE(waitUntil([&] { return closing.isNull(); }));
  panel.pointAt(QColor(0, 255, 0));
  // The window is destroyed but the panel still sends: green is ignored and the choice stays blue.
  EXPECT_EQ(AccentStore::shared().choice(), AccentChoice::custom(0x0000FF));
  // The lambda writes to the local counter, so it must be cut off before that goes away.
  QObject::disconnect(counting);
  ColorPanel::installShared(nullptr);
}

}  // namespace
}  // namespace quillmere
