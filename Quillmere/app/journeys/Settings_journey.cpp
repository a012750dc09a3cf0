// The settings window as a person uses it: opened with Ctrl+, from the
// main window, each tab clicked shows its own pane and Escape closes the
// window; an account's label that the database refuses to store stays in
// its field, marked as not saved, until a later save works; the accounts
// list, reached by Tab, chooses the account to edit by its arrows; and the
// Shortcuts pane, reached by Tab, scrolls by keys to the group below its
// fold.
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <functional>

#include "app/journeys/Journey.h"
#include "models/settings/SettingsPane.h"
#include "models/testing/ServerAccountTesting.h"
#include "store/Store.h"

namespace quillmere::testing {
namespace {

using namespace std::chrono_literals;

class SettingsJourney : public Journey {
 protected:
  // Opens the window with its key and gives it the keyboard.
  QQuickWindow* openSettings() {
    key("ctrl+comma");
    QQuickWindow* settings = nullptr;
    waitFor([&] {
      settings = app().settingsWindow();
      return settings && settings->isExposed();
    });
    if (!settings) return nullptr;
    settings->requestActivate();
    return QTest::qWaitForWindowActive(settings) ? settings : nullptr;
  }
  // The visible item of that name in the settings window, waiting up to
  // `limit` for it.
  QQuickItem* shown(QQuickWindow* settings, const QString& name, std::chrono::milliseconds limit = 5s) {
    QQuickItem* found = nullptr;
    waitFor(
        [&] {
          found = findVisible(settings->contentItem(), [&](QQuickItem* item) { return item->objectName() == name; });
          return found != nullptr;
        },
        limit);
    return found;
  }
  static ::testing::AssertionResult closes(QPointer<QQuickWindow> settings) {
    if (waitFor([&] { return settings.isNull() || !settings->isVisible(); }, 3s))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the settings window stayed open";
  }
  void refuseAccountWrites(bool refused) {
    model().store()->writer().write([&](sql::Connection& c) {
      c.run(refused ? "CREATE TRIGGER refuse BEFORE UPDATE ON account BEGIN SELECT RAISE(ABORT, 'refused'); END"
                    : "DROP TRIGGER refuse");
    });
  }
};

TEST_F(SettingsJourney, EachTabClickedShowsItsOwnPaneAndEscapeCloses) {
  start({message(1, "Amanda Reyes <amanda@example.com>", "Lunch on Friday")});
  QPointer<QQuickWindow> settings = openSettings();
  ASSERT_TRUE(settings) << "Ctrl+, opened no settings window";
  const auto& tabs = settingsTabs();
  // The pane each tab holds, as the window made them from the tabs' list.
  auto* panes = settings->findChild<QQuickItem*>(QStringLiteral("settingsPanes"));
  ASSERT_TRUE(panes);
  ASSERT_EQ(panes->childItems().size(), qsizetype(tabs.size()));
  auto paneOf = [&](size_t tab) { return panes->childItems()[qsizetype(tab)]; };
  // Last to first, so that no pane shows only because it comes first.
  for (size_t i = tabs.size(); i-- > 0;) {
    const QString title = QLatin1String(tabs[i].title.data(), tabs[i].title.size());
    SCOPED_TRACE(title.toStdString());
    QQuickItem* tab = shown(settings, QStringLiteral("settingsTab-") + title);
    ASSERT_TRUE(tab) << "no tab on screen";
    click(tab);
    ASSERT_TRUE(paneOf(i));
    EXPECT_TRUE(waitFor([&] { return paneOf(i)->isVisible(); })) << "its pane did not show";
    for (size_t other = 0; other < tabs.size(); ++other) {
      if (other == i) continue;
      QQuickItem* pane = paneOf(other);
      EXPECT_TRUE(pane && !pane->isVisible()) << tabs[other].name << " shows as well";
    }
  }
  key("Escape");
  EXPECT_TRUE(closes(settings));
}

// A snippet's text, clicked into and typed in: Tab goes on to the pane's
// next control and Shift+Tab back to the one before, each a stop the
// person can see, and neither types a tab character into the snippet.
TEST_F(SettingsJourney, TabLeavesASnippetsText) {
  start({message(1, "Amanda Reyes <amanda@example.com>", "Lunch on Friday")});
  QPointer<QQuickWindow> settings = openSettings();
  ASSERT_TRUE(settings) << "Ctrl+, opened no settings window";
  click(shown(settings, QStringLiteral("settingsTab-Snippets")));
  if (!shown(settings, QStringLiteral("snippetText"), 1s)) click(shown(settings, QStringLiteral("addSnippetButton")));
  QQuickItem* text = shown(settings, QStringLiteral("snippetText"));
  ASSERT_TRUE(text) << "no snippet on screen";
  for (const char* leave : {"Tab", "shift+Tab"}) {
    SCOPED_TRACE(leave);
    click(text);
    ASSERT_TRUE(waitFor([&] { return settings->activeFocusItem() == text; }, 3s))
        << "a click left the keyboard on " << focusedName(settings);
    key("ctrl+a");
    type("Thanks so much");
    key(leave);
    EXPECT_TRUE(waitFor([&] { return settings->activeFocusItem() != text; }, 3s)) << leave << " stayed in the text";
    std::string unseen;
    EXPECT_TRUE(waitFor([&] { return (unseen = focusUnseen(settings)).empty(); }, 2s)) << unseen;
    EXPECT_EQ(text->property("text").toString().toStdString(), "Thanks so much") << leave << " typed into the snippet";
  }
  key("Escape");
  EXPECT_TRUE(closes(settings));
}

TEST_F(SettingsJourney, ARefusedLabelStaysInItsFieldMarkedUntilASaveWorks) {
  start({message(1, "Amanda Reyes <amanda@example.com>", "Lunch on Friday")});
  QPointer<QQuickWindow> settings = openSettings();
  ASSERT_TRUE(settings) << "Ctrl+, opened no settings window";
  click(shown(settings, QStringLiteral("settingsTab-Accounts")));
  QQuickItem* field = shown(settings, QStringLiteral("labelField"));
  ASSERT_TRUE(field) << "no account form on screen";
  // The label's row: the field sits in the row's holder.
  QQuickItem* note = field->parentItem()->parentItem()->findChild<QQuickItem*>(QStringLiteral("rowNote"));
  ASSERT_TRUE(note);
  EXPECT_FALSE(note->isVisible());
  const std::string label = model().accounts().front().name;

  refuseAccountWrites(true);
  click(field);
  key("ctrl+a");
  type("Work");
  EXPECT_TRUE(shownToast("Couldn't save the changes to this account.")) << "the refusal said nothing";
  EXPECT_TRUE(waitFor([&] { return note->isVisible(); })) << "the field is not marked";
  EXPECT_EQ(note->property("text").toString(), "Not saved");
  EXPECT_EQ(field->property("text").toString(), "Work") << "the typed text went";
  EXPECT_EQ(model().accounts().front().name, label);

  // The database takes writes again: the next key saves the whole label.
  refuseAccountWrites(false);
  type("s");
  EXPECT_TRUE(waitFor([&] { return model().accounts().front().name == "Works"; })) << "not saved";
  EXPECT_TRUE(waitFor([&] { return !note->isVisible(); })) << "still marked once saved";
  EXPECT_EQ(field->property("text").toString(), "Works");
  key("Escape");
  EXPECT_TRUE(closes(settings));
}

// Two accounts: Tab reaches the list (its ring shows), Down and Up choose
// the account whose form shows, and Tab goes on into that form.
TEST_F(SettingsJourney, TheAccountsListChoosesByArrowKeys) {
  start({message(1, "Amanda Reyes <amanda@example.com>", "Lunch on Friday")}, [&](Account&, AppModel::Options&) {
    // A second account whose server never answers: listed, never syncing.
    storeAccount(home().home() / "data",
                 Account::make("work", "Work", "alice@work.example", "Alice Example", Provider::imap, 1, "127.0.0.1", 1,
                               ConnectionSecurity::tls, "127.0.0.1", 1, ConnectionSecurity::tls, "alice",
                               AuthKind::password, ""));
  });
  ASSERT_EQ(model().accounts().size(), 2u);
  const std::string first = model().accounts()[0].name, second = model().accounts()[1].name;
  QPointer<QQuickWindow> settings = openSettings();
  ASSERT_TRUE(settings) << "Ctrl+, opened no settings window";
  click(shown(settings, QStringLiteral("settingsTab-Accounts")));
  QQuickItem* list = shown(settings, QStringLiteral("accountsList"));
  ASSERT_TRUE(list);
  auto focused = [&] { return settings->activeFocusItem(); };
  auto label = [&] {
    QQuickItem* field = shown(settings, QStringLiteral("labelField"), 1s);
    return field ? field->property("text").toString().toStdString() : std::string("(no form)");
  };
  ASSERT_TRUE(waitFor([&] { return label() == first; })) << label();

  // The list, or its chosen row, has the keyboard.
  auto inList = [&] { return focused() && (focused() == list || list->isAncestorOf(focused())); };
  for (int stop = 0; stop < 30 && !inList(); ++stop) key("Tab");
  ASSERT_TRUE(inList()) << "Tab never reached the accounts list";
  auto ringed = [&] {
    QQuickItem* ring = shown(settings, QStringLiteral("focusRingShape"), 0s);
    return ring && ring->mapRectToScene(ring->boundingRect())
                       .adjusted(-1, -1, 1, 1)
                       .contains(focused()->mapRectToScene(focused()->boundingRect()));
  };
  EXPECT_TRUE(waitFor(ringed, 2s)) << "the list has the keyboard without its ring";

  struct Step {
    const char* keys;
    std::string shows;
  };
  const Step steps[] = {{"Down", second}, {"Down", second}, {"Up", first}, {"End", second}, {"Home", first}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.keys);
    key(step.keys);
    EXPECT_TRUE(waitFor([&] { return label() == step.shows; }, 3s)) << "the form shows " << label();
    EXPECT_TRUE(inList()) << "the list lost the keyboard";
    EXPECT_TRUE(waitFor(ringed, 2s)) << "the keyboard's place is not shown";
  }
  key("Down");
  ASSERT_TRUE(waitFor([&] { return label() == second; }, 3s));
  // On into the chosen account's form.
  for (int stop = 0; stop < 10 && (!focused() || focused()->objectName() != QLatin1String("labelField")); ++stop)
    key("Tab");
  ASSERT_TRUE(focused() && focused()->objectName() == QLatin1String("labelField")) << "Tab never reached its form";
  key("End");
  type(" mail");
  EXPECT_TRUE(waitFor([&] { return model().accounts()[1].name == second + " mail"; })) << "typed into the wrong account";
  EXPECT_EQ(model().accounts()[0].name, first);
  key("Escape");
  EXPECT_TRUE(closes(settings));
}

// The Shortcuts pane is taller than the window: Tab reaches the pane (its
// ring shows), and the arrows, the page keys, End and Home scroll it; End
// brings the "Write" group, last and below the fold, whole into view.
TEST_F(SettingsJourney, ShortcutsScrollByKeysToTheGroupBelowTheFold) {
  start({message(1, "Amanda Reyes <amanda@example.com>", "Lunch on Friday")});
  QPointer<QQuickWindow> settings = openSettings();
  ASSERT_TRUE(settings) << "Ctrl+, opened no settings window";
  click(shown(settings, QStringLiteral("settingsTab-Shortcuts")));
  QQuickItem* pane = shown(settings, QStringLiteral("shortcutSettings"));
  QQuickItem* write = shown(settings, QStringLiteral("shortcutGroup-Write"));
  ASSERT_TRUE(pane && write);
  auto* view = pane->property("contentItem").value<QQuickItem*>();
  ASSERT_TRUE(view && view->inherits("QQuickFlickable"));
  auto scrolled = [&] { return view->property("contentY").toDouble(); };
  auto writeShown = [&] {
    const QRectF shownPart = pane->mapRectToScene(pane->boundingRect());
    return shownPart.contains(write->mapRectToScene(write->boundingRect()));
  };
  ASSERT_FALSE(writeShown()) << "the Write group shows without scrolling: the window is too tall for this test";

  auto focused = [&] { return settings->activeFocusItem(); };
  for (int stop = 0; stop < 30 && focused() != pane; ++stop) key("Tab");
  ASSERT_EQ(focused(), pane) << "Tab never reached the Shortcuts pane";
  EXPECT_TRUE(waitFor([&] {
    QQuickItem* ring = shown(settings, QStringLiteral("focusRingShape"), 0s);
    return ring && ring->mapRectToScene(ring->boundingRect()).adjusted(-1, -1, 1, 1).contains(
                       pane->mapRectToScene(pane->boundingRect()).intersected(QRectF(QPointF(), settings->size())));
  }, 2s)) << "the pane has the keyboard without its ring";

  struct Step {
    const char* keys;
    std::function<bool(double before)> moved;
    const char* says;
  };
  const Step steps[] = {
      {"Down", [&](double before) { return scrolled() > before; }, "Down scrolls down"},
      {"Up", [&](double before) { return scrolled() < before; }, "Up scrolls back"},
      {"Next", [&](double before) { return scrolled() > before + 100; }, "Page Down scrolls a page"},
      {"Prior", [&](double before) { return scrolled() < before; }, "Page Up scrolls back"},
      {"End", [&](double) { return writeShown(); }, "End shows the Write group"},
      {"Home", [&](double) { return scrolled() <= 0; }, "Home goes to the top"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.says);
    const double before = scrolled();
    key(step.keys);
    EXPECT_TRUE(waitFor([&] { return step.moved(before); }, 2s)) << "at " << scrolled() << " from " << before;
    EXPECT_EQ(focused(), pane) << "the pane lost the keyboard";
  }
  key("Escape");
  EXPECT_TRUE(closes(settings));
}

}  // namespace
}  // namespace quillmere::testing
