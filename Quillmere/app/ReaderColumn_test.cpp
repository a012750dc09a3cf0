// The reader's column in the running application over the demo mail: it
// opens at its top and stays there while a card above the messages
// arrives, and it draws nothing over the toolbar.
#include <gtest/gtest.h>

#include <QQuickItem>
#include <QQuickWindow>

#include "app/QuillmereApp.h"
#include "models/app/AppModel.h"
#include "models/reader/ReaderModel.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QtWait.h"

namespace quillmere {
namespace {

using testing::ScopedHome;
using testing::waitUntil;

TEST(ReaderColumn, StaysAtItsTopWhileACardArrivesAboveTheMessages) {
  ScopedHome home;
  AppModelOptions options;
  options.demo = true;
  options.directory = home.home() / "data";
  QuillmereApp app(options, {});
  AppModel& model = app.model();
  ASSERT_TRUE(waitUntil([&] { return !model.threads().empty(); }));

  // The demo's longest conversation; its rows are laid out first, then a
  // follow-up reminder adds a banner above them.
  const ThreadSummary* longest = &model.threads().front();
  for (const auto& thread : model.threads())
    if (thread.messageCount > longest->messageCount) longest = &thread;
  const ThreadSummary thread = *longest;
  model.setSelectedThreadID(thread.id());
  auto* reader = app.mainWindow()->findChild<ReaderModel*>();
  ASSERT_NE(reader, nullptr);
  ASSERT_TRUE(waitUntil([&] { return reader->hasMessages(); }));
  testing::processEventsFor(std::chrono::milliseconds(300));

  auto messages = model.store()->messages(thread.accountID, thread.threadKey, false);
  ASSERT_FALSE(messages.empty());
  model.store()->setFollowUp(thread.accountID, messages.front().messageID, model.now().adding(86400));
  model.reloadFollowUps();
  ASSERT_TRUE(waitUntil([&] { return reader->hasFollowUp(); }));
  auto* column = app.mainWindow()->findChild<QQuickItem*>("conversationColumn");
  ASSERT_NE(column, nullptr);
  // Let the header take its new height.
  testing::processEventsFor(std::chrono::milliseconds(300));

  EXPECT_TRUE(column->clip());
  const double contentY = column->property("contentY").toDouble();
  const double originY = column->property("originY").toDouble();
  EXPECT_NEAR(contentY, originY, 0.5) << "the column scrolled away from the conversation's header";
}

}  // namespace
}  // namespace quillmere
