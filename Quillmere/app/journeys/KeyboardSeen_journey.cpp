// Where the keyboard is, always in sight: the list with nothing selected
// marks the row its keys select first; a palette command run from the
// conversation's ask field leaves the list the keyboard, not the field;
// the settings window opens with the keyboard on its selected tab; the
// search field rings its focus in the accent; the ask field's button is a
// stop of Tab once it can ask; and the composer's Bold shows "on" while
// the caret is in bold text.
#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <cstdlib>
#include <functional>
#include <string>

#include "app/journeys/Journey.h"
#include "models/composer/ComposerHost.h"
#include "models/composer/ComposerView.h"
#include "models/testing/ScriptedGeneration.h"

namespace quillmere::testing {
namespace {

using namespace std::chrono_literals;

class KeyboardSeenJourney : public Journey {
 protected:
  std::string openSubject() const { return model().openThread() ? model().openThread()->subject : ""; }
  ComposerView* composer() const { return ComposerHost::of(&model())->composer(); }
  // Expects the person to see where the keyboard is in `in` (the main window by default).
  void expectFocusSeen(const std::string& step, QQuickWindow* in = nullptr) {
    std::string unseen;
    EXPECT_TRUE(waitFor([&] { return (unseen = focusUnseen(in)).empty(); }, 2s)) << step << ": " << unseen;
  }
  // The subject of the conversation row that holds the item; "" outside one.
  std::string rowOf(QQuickItem* inner, const std::vector<std::string>& subjects) const {
    for (QQuickItem* up = inner; up; up = up->parentItem()) {
      if (!up->inherits("QQuickSwipeDelegate")) continue;
      for (const auto& subject : subjects)
        if (tableRow(subject) == up) return subject;
      return "another row";
    }
    return "";
  }
  // Runs a command of the palette by its title.
  void command(const char* query) {
    key("ctrl+k");
    ASSERT_TRUE(waitFor([&] { return model().isPaletteOpen() && isField(focusedItem()); }, 5s)) << "no palette";
    type(query);
    key("Return");
    ASSERT_TRUE(waitFor([&] { return !model().isPaletteOpen(); }, 5s)) << "the palette stayed";
  }
};

// With nothing selected the table has the keyboard and no selected row to
// show it: the row j would select carries the keyboard cursor, and j
// selects that very row, which then shows the keyboard by its selection.
TEST_F(KeyboardSeenJourney, TheListWithNothingSelectedMarksTheRowItsKeysSelect) {
  const std::vector<std::string> subjects = {"Lunch on Friday", "Flight details", "Quarterly report"};
  start({message(1, "Amanda Reyes <amanda@example.com>", subjects[0]),
         message(2, "Ben Ode <ben@example.com>", subjects[1]),
         message(3, "Chloe Park <chloe@example.com>", subjects[2])});
  ASSERT_FALSE(model().selectedThreadID()) << "a conversation is selected at the start";
  key("Escape");
  ASSERT_TRUE(waitFor([&] { return inList(); }, 5s)) << "Escape left the keyboard on " << focusedName();
  expectFocusSeen("the list, nothing selected");
  QQuickItem* cursor = item(QStringLiteral("keyboardCursor"), 0s);
  ASSERT_TRUE(cursor) << "no row shows the keyboard cursor";
  const std::string marked = rowOf(cursor, subjects);

  key("j");
  ASSERT_TRUE(waitFor([&] { return !openSubject().empty(); }, 5s)) << "j opened nothing";
  EXPECT_EQ(openSubject(), marked) << "j selected another row than the one marked";
  EXPECT_TRUE(waitFor([&] { return !item(QStringLiteral("keyboardCursor"), 0s); }, 2s))
      << "the cursor stays beside the selection";
  expectFocusSeen("j selected the marked row");
}

// The conversation's ask field had the keyboard when a mailbox command of
// the palette ran on the mailbox already shown: the list takes the keyboard,
// and the next j moves the selection instead of being typed into the field.
TEST_F(KeyboardSeenJourney, APaletteCommandFromTheAskFieldLeavesTheListTheKeyboard) {
  start({message(1, "Amanda Reyes <amanda@example.com>", "Lunch on Friday")});
  dovecot().seed("alice", "Sent",
                 {message(3, "Alice <alice@example.com>", "Chairs for Friday"),
                  message(4, "Alice <alice@example.com>", "Tickets booked")});
  ASSERT_NO_FATAL_FAILURE(command("Go to Sent"));
  ASSERT_TRUE(waitFor([&] { return model().listTitleText() == QLatin1String("Sent") && model().threads().size() == 2; },
                      10s));
  key("j");
  ASSERT_TRUE(waitFor([&] { return openSubject() == "Tickets booked"; })) << "the keyboard is on " << focusedName();
  key("ctrl+alt+j");
  ASSERT_TRUE(waitFor([&] { return focusedName() == "askField"; }, 10s)) << "the keyboard is on " << focusedName();
  type("when");

  ASSERT_NO_FATAL_FAILURE(command("Go to Sent"));
  EXPECT_TRUE(waitFor([&] { return inList(); }, 5s)) << "the keyboard stayed on " << focusedName();
  expectFocusSeen("after Go to Sent");
  const std::string before = openSubject();
  key("j");
  EXPECT_TRUE(waitFor([&] { return openSubject() != before; }, 5s)) << "j moved nothing";
  // The next conversation's question starts empty; a j typed goes nowhere else.
  QQuickItem* ask = item(QStringLiteral("askField"), 0s);
  if (ask) {
    EXPECT_EQ(ask->property("text").toString().toStdString().find('j'), std::string::npos)
        << "j was typed into the ask field";
  }
}

// Opened by its key, the settings window has the keyboard on its selected
// tab with the ring round it; Tab goes on from there, the arrows choose
// the tab beside it.
TEST_F(KeyboardSeenJourney, TheSettingsWindowOpensWithTheKeyboardOnItsTab) {
  start({message(1, "Amanda Reyes <amanda@example.com>", "Lunch on Friday")});
  key("ctrl+comma");
  QQuickWindow* settings = nullptr;
  ASSERT_TRUE(waitFor([&] {
    settings = app().settingsWindow();
    return settings && settings->isExposed() && settings->isActive();
  })) << "no settings window";
  EXPECT_TRUE(waitFor([&] { return focusedName(settings) == "settingsTab-General"; }, 3s))
      << "the keyboard is on " << focusedName(settings);
  expectFocusSeen("opened", settings);
  key("Right");
  EXPECT_TRUE(waitFor([&] { return focusedName(settings) == "settingsTab-Accounts"; }, 3s))
      << "the keyboard is on " << focusedName(settings);
  expectFocusSeen("Right", settings);
  QQuickItem* before = settings->activeFocusItem();
  key("Tab");
  EXPECT_TRUE(waitFor([&] { return settings->activeFocusItem() != before; }, 3s)) << "Tab stayed on the tab";
  expectFocusSeen("Tab", settings);
}

// The search field, given the keyboard by its key, shows it as the other
// controls do: an accent ring drawn round it, beside its caret.
TEST_F(KeyboardSeenJourney, TheSearchFieldShowsItsFocusByTheAccentRing) {
  start({message(1, "Amanda Reyes <amanda@example.com>", "Lunch on Friday")});
  key("slash");
  ASSERT_TRUE(waitFor([&] { return focusedName() == "searchField"; }, 3s)) << "the keyboard is on " << focusedName();
  QQuickItem* field = focusedItem();
  QQuickItem* ring = item(QStringLiteral("fieldFocusRing"), [&](QQuickItem* shape) { return field->isAncestorOf(shape); }, 2s);
  ASSERT_TRUE(ring) << "the search field shows no ring";
  QQuickItem* windowRing = item(QStringLiteral("focusRing"), 0s);
  ASSERT_TRUE(windowRing);
  const QColor accent = windowRing->property("ringColor").value<QColor>();
  // Drawn: the accent is on the screen at the ring's top edge, where the
  // soft fill alone would leave the pane's background.
  QColor drawn;
  const bool shown = waitFor(
      [&] {
        const QRectF around = ring->mapRectToScene(ring->boundingRect());
        const QImage shot = window()->grabWindow();
        const qreal ratio = shot.devicePixelRatio();
        drawn = shot.pixelColor(QPoint(int(around.center().x() * ratio), int((around.top() + 0.5) * ratio)));
        return std::abs(drawn.red() - accent.red()) + std::abs(drawn.green() - accent.green()) +
                   std::abs(drawn.blue() - accent.blue()) <= 60;
      },
      2s);
  EXPECT_TRUE(shown) << "the ring's edge is " << drawn.name().toStdString() << ", the accent "
                     << accent.name().toStdString();
}

// The ask field's button takes Tab once there is a question to ask, and
// its key asks it.
TEST_F(KeyboardSeenJourney, TheAskButtonIsAStopOfTabOnceItCanAsk) {
  // An engine that can answer: the button can act.
  auto engine = std::make_shared<ScriptedGeneration>();
  start({message(1, "Amanda Reyes <amanda@example.com>", "Lunch on Friday")},
        [&](Account&, AppModel::Options& options) { options.textGeneration = engine; });
  click(tableRow("Lunch on Friday"));
  ASSERT_TRUE(waitFor([&] { return openSubject() == "Lunch on Friday"; }));
  key("ctrl+alt+j");
  ASSERT_TRUE(waitFor([&] { return focusedName() == "askField"; }, 10s)) << "the keyboard is on " << focusedName();
  type("when is it");
  key("Tab");
  EXPECT_TRUE(waitFor([&] { return focusedName() == "askButton"; }, 3s)) << "Tab went to " << focusedName();
  expectFocusSeen("Tab from the ask field");
  key("shift+Tab");
  EXPECT_TRUE(waitFor([&] { return focusedName() == "askField"; }, 3s)) << "Shift+Tab went to " << focusedName();
}

// Bold shows "on" while the caret is in bold text and "off" in plain text,
// also while the keyboard is on the button itself.
TEST_F(KeyboardSeenJourney, BoldShowsOnInBoldText) {
  start({message(1, "Amanda Reyes <amanda@example.com>", "Lunch on Friday")});
  key("c");
  ASSERT_TRUE(waitFor([&] { return composer() != nullptr && focusedName() == "toField"; })) << focusedName();
  keyTo("Tab", "messageTextArea");
  type("Doors open at ");
  key("ctrl+b");
  type("seven");
  QQuickItem* bold = item(QStringLiteral("boldButton"));
  ASSERT_TRUE(bold);
  auto on = [&] { return bold->property("checked").toBool(); };
  EXPECT_TRUE(waitFor(on, 2s)) << "Bold shows off after bold text";
  for (int letter = 0; letter < 7; ++letter) key("Left");
  EXPECT_TRUE(waitFor([&] { return !on(); }, 2s)) << "Bold shows on in plain text";
  for (int letter = 0; letter < 5; ++letter) key("shift+Right");
  key("ctrl+b");
  EXPECT_TRUE(waitFor(on, 2s)) << "Bold shows off on a selection made bold";
  keyTo("Tab", "boldButton");
  EXPECT_TRUE(on()) << "Bold shows off with the keyboard on it";
  key("space");
  EXPECT_TRUE(waitFor([&] { return !on(); }, 2s)) << "Bold shows on once its key took bold away";
}

}  // namespace
}  // namespace quillmere::testing
