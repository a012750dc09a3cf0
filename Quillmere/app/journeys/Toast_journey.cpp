// A toast's Undo clicked with the mouse: after archiving, the conversation
// comes back; after sending, nothing is delivered. The click is the
// toast's alone: its button never takes the keyboard and nothing under
// the toast reacts.
#include <QQuickItem>

#include <algorithm>

#include "app/journeys/Journey.h"
#include "models/composer/ComposerHost.h"
#include "models/composer/ComposerView.h"

namespace quillmere::testing {
namespace {

using namespace std::chrono_literals;

class ToastJourney : public Journey {
 protected:
  // Clicks the Undo of the toast on screen, whose message starts with `message`.
  void clickUndo(const std::string& message) {
    QQuickItem* toast = item(QStringLiteral("toastView"), [&](QQuickItem* view) {
      return view->property("toast").toMap().value(QStringLiteral("message")).toString().startsWith(QString::fromStdString(message));
    });
    ASSERT_TRUE(toast) << "no toast \"" << message << "\"";
    QQuickItem* undo = findVisible(toast, [](QQuickItem* item) { return item->objectName() == QLatin1String("toastAction"); });
    ASSERT_TRUE(undo);
    click(undo);
    EXPECT_TRUE(waitFor([&] { return !model().toast(); })) << "the toast stayed";
    EXPECT_FALSE(focusedItem() && focusedItem()->objectName() == QLatin1String("toastAction"))
        << "the click gave the toast's button the keyboard";
  }
};

TEST_F(ToastJourney, UndoClickedAfterArchivingAndAfterSending) {
  start({message(1, "Amanda Reyes <amanda@example.com>", "Lunch on Friday"),
         message(2, "Ben Ode <ben@example.com>", "Flight details")});

  // Archive the open conversation with its key, then undo with the mouse.
  click(item(QStringLiteral("threadTable")), QPointF(200, 30 + 38));
  ASSERT_TRUE(waitFor([&] { return model().openThread().has_value(); }));
  const std::string archived = model().openThread()->id();
  key("e");
  ASSERT_TRUE(waitFor([&] { return model().threads().size() == 1; })) << "not archived";
  clickUndo("Archived");
  EXPECT_TRUE(waitFor([&] {
    return std::any_of(model().threads().begin(), model().threads().end(),
                       [&](const ThreadSummary& thread) { return thread.id() == archived; });
  })) << "the conversation did not come back";
  EXPECT_FALSE(model().composer()) << "the click reached the reader under the toast";

  // Send a new message, then undo with the mouse while it waits.
  model().setUndoSendDelay(4);
  key("c");
  ComposerView* composer = nullptr;
  ASSERT_TRUE(waitFor([&] { return (composer = ComposerHost::of(&model())->composer()) != nullptr; }));
  composer->setTo(QStringLiteral("Bob <bob@example.org>"));
  composer->setSubject(QStringLiteral("Not to be sent"));
  composer->setBody(QStringLiteral("Undone before it left."));
  key("ctrl+Return");
  clickUndo("Sending to");
  waitFor([] { return false; }, 5s);
  EXPECT_TRUE(smtp().received().empty()) << "delivered despite Undo";
}

}  // namespace
}  // namespace quillmere::testing
