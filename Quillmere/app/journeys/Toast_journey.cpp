// A toast's Undo clicked with the mouse: after sending (the session's first
// toast, clicked at once), the message comes back and nothing is delivered;
// after archiving, the conversation comes back. A click on a toast is the
// toast's alone: its button never takes the keyboard, and nothing under the
// toast reacts, whether the click is on the button or beside it. The key
// the button shows, z, works wherever the keyboard is: in a message body
// and on an attachment as in the list.
#include <QQuickItem>

#include <algorithm>
#include <functional>

#include "app/journeys/Journey.h"
#include "models/composer/ComposerHost.h"
#include "models/composer/ComposerView.h"

namespace quillmere::testing {
namespace {

using namespace std::chrono_literals;

class ToastJourney : public Journey {
 protected:
  ComposerView* composer() const { return ComposerHost::of(&model())->composer(); }
  // Clicks the Undo of the toast on screen, as soon as it shows.
  void clickUndo(const std::string& message) {
    QQuickItem* toast = shownToast(message);
    ASSERT_TRUE(toast) << "no toast \"" << message << "\"";
    QQuickItem* undo = findVisible(toast, [](QQuickItem* item) { return item->objectName() == QLatin1String("toastAction"); });
    ASSERT_TRUE(undo);
    click(undo);
    EXPECT_TRUE(waitFor([&] { return !model().toast(); })) << "the toast stayed";
    EXPECT_FALSE(focusedItem() && focusedItem()->objectName() == QLatin1String("toastAction"))
        << "the click gave the toast's button the keyboard";
  }
};

TEST_F(ToastJourney, UndoClickedAfterSendingAndAfterArchiving) {
  start({message(1, "Amanda Reyes <amanda@example.com>", "Lunch on Friday"),
         message(2, "Ben Ode <ben@example.com>", "Flight details")});
  click(item(QStringLiteral("threadTable")), QPointF(200, 30 + 38));
  ASSERT_TRUE(waitFor([&] { return model().openThread().has_value() && !model().messages().empty(); }));

  // The session's first send, so its toast is the first one made: a reply,
  // and Undo clicked as soon as the toast shows. The reply comes back as
  // it was and nothing leaves.
  model().setUndoSendDelay(4);
  key("r");
  ASSERT_TRUE(waitFor([&] { return composer() != nullptr; }));
  type("Thanks, see you then.");
  key("ctrl+Return");
  ASSERT_TRUE(waitFor([&] { return composer() == nullptr; })) << "not sent";
  clickUndo("Sending to");
  EXPECT_TRUE(waitFor([&] { return composer() && composer()->body().startsWith(QStringLiteral("Thanks, see you then.")); }))
      << "the reply did not come back";
  waitFor([] { return false; }, 5s);
  EXPECT_TRUE(smtp().received().empty()) << "delivered despite Undo";
  model().setComposer(std::nullopt);
  ASSERT_TRUE(waitFor([&] { return composer() == nullptr; }));

  // Archive the open conversation with its key. A click on the toast beside
  // its button does nothing (the reply bar lies under it), then Undo.
  click(item(QStringLiteral("threadTable")), QPointF(200, 30 + 38));
  ASSERT_TRUE(waitFor([&] { return model().openThread().has_value(); }));
  const std::string archived = model().openThread()->id();
  key("e");
  ASSERT_TRUE(waitFor([&] { return model().threads().size() == 1; })) << "not archived";
  QQuickItem* toast = shownToast("Archived");
  ASSERT_TRUE(toast);
  QQuickItem* undo = findVisible(toast, [](QQuickItem* item) { return item->objectName() == QLatin1String("toastAction"); });
  ASSERT_TRUE(undo);
  click(toast, toast->mapFromItem(undo, QPointF(-4, undo->height() / 2)));
  EXPECT_TRUE(model().toast()) << "a click beside the button dismissed the toast";
  EXPECT_FALSE(waitFor([&] { return composer() != nullptr; }, 1s)) << "the click reached the reply bar under the toast";
  clickUndo("Archived");
  EXPECT_TRUE(waitFor([&] {
    return std::any_of(model().threads().begin(), model().threads().end(),
                       [&](const ThreadSummary& thread) { return thread.id() == archived; });
  })) << "the conversation did not come back";
  EXPECT_FALSE(composer()) << "the click reached the reader under the toast";
}

TEST_F(ToastJourney, TheToastsKeyWorksInTheReaderAndOnAnAttachment) {
  start({message(1, "Ben Ode <ben@example.com>", "Flight details"),
         message(2, "Cleo Park <cleo@example.com>", "Minutes"),
         messageWithFile(3, "The report", "report.pdf", "application/pdf", "JVBERi0xLjQKJcOkw7zDtsOfCg==", true)});
  auto listed = [&](const std::string& id) {
    return std::any_of(model().threads().begin(), model().threads().end(),
                       [&](const ThreadSummary& thread) { return thread.id() == id; });
  };
  // A conversation archived from the list, the report opened, the keyboard
  // put where the step says: z there brings the conversation back.
  struct Step {
    const char* archive;
    const char* where;
    std::function<void()> keyboardThere;
  };
  const Step steps[] = {
      {"Minutes", "a message body, clicked", [&] { click(item(QStringLiteral("messageBody"), 30s), QPointF(60, 12)); }},
      {"Flight details", "an attachment", [&] {
         QQuickItem* tile = item(QStringLiteral("attachmentTile"), 30s);
         ASSERT_TRUE(tile);
         tile->forceActiveFocus(Qt::TabFocusReason);
       }},
  };
  // The report opened once first: its message view is then made and
  // warmed, so that a busy machine spends the toast's seconds on the steps
  // and not on starting the web engine.
  click(tableRow("The report"));
  ASSERT_TRUE(item(QStringLiteral("attachmentTile"), 60s));
  for (const auto& step : steps) {
    SCOPED_TRACE(step.where);
    click(tableRow(step.archive));
    ASSERT_TRUE(waitFor([&] { return model().openThread() && model().openThread()->subject == step.archive; }));
    const std::string archived = model().openThread()->id();
    key("e");
    ASSERT_TRUE(waitFor([&] { return !listed(archived); })) << "not archived";
    ASSERT_TRUE(shownToast("Archived"));
    click(tableRow("The report"));
    ASSERT_TRUE(waitFor([&] { return model().openThread() && model().openThread()->subject == "The report"; }));
    step.keyboardThere();
    ASSERT_TRUE(focusedItem());
    const std::string focused = focusedItem()->objectName().toStdString();
    ASSERT_TRUE(model().toast()) << "the toast went before the key";
    key("z");
    EXPECT_TRUE(waitFor([&] { return listed(archived); })) << "z on " << focused << " did nothing";
    EXPECT_FALSE(model().toast());
    // The next step clicks a row where the list draws it: once the list
    // holds the conversation brought back, not while its rows still stand
    // where they stood without it.
    ASSERT_TRUE(waitFor([&] { return tableRows().size() == 3; }));
    expectTableShowsItsRows("z");
  }
}

}  // namespace
}  // namespace quillmere::testing
