// Copying sign-in codes: what reaches the clipboard, the toast, and the
// archive that follows unless used codes are kept.
#include <gtest/gtest.h>

#include "models/testing/AppModelFixture.h"

namespace quillmere {
namespace {

using testing::AppModelFixture;
using testing::waitUntil;

class CodesTest : public AppModelFixture {
 protected:
  void SetUp() override {
    AppModelFixture::SetUp();
    a = message(inbox, "a", {.date = kNow - 60});
    message(inbox, "b", {.date = kNow - 120});
    ASSERT_TRUE(reloadAndWait(2));
  }
  ThreadSummary first() { return model->threads().front(); }
  std::string folderOfA() { return testing::messageColumn(store(), a, "pendingFolderId"); }

  std::int64_t a = 0;
};

TEST_F(CodesTest, CopyingPutsTheCodeWithoutBlanksOnTheClipboardThenArchives) {
  auto thread = first();
  model->copyCode("123\u00a0456\t7\n8\u2009", thread);
  EXPECT_EQ(desktop->copied, std::vector<std::string>{"12345678"});
  EXPECT_EQ(model->toast()->message, "Code copied. The mail it came in is archived.");
  EXPECT_EQ(model->toast()->symbol, "doc.on.doc.fill");

  timers->advance(1.3);
  EXPECT_NE(folderOfA(), std::to_string(archive));
  timers->advance(0.2);
  EXPECT_EQ(folderOfA(), std::to_string(archive));
  EXPECT_EQ(model->toast()->message, "Archived");
  EXPECT_EQ(model->toast()->actionTitle, "Undo");
}

TEST_F(CodesTest, KeepingUsedCodesOnlyCopies) {
  setSetting("archiveUsedCodes", false);
  model->copyCode("987654", first());
  EXPECT_EQ(model->toast()->message, "Code copied");
  timers->advance(5);
  EXPECT_NE(folderOfA(), std::to_string(archive));
  EXPECT_EQ(desktop->copied, std::vector<std::string>{"987654"});
}

TEST_F(CodesTest, DemoMailIsNeverArchived) {
  model->startDemo();
  ASSERT_TRUE(waitUntil([&] { return !model->threads().empty(); }));
  auto thread = model->threads().front();
  model->copyCode("12 34", thread);
  EXPECT_EQ(model->toast()->message, "Code copied");
  model->setSelectedThreadID(thread.id());
  ASSERT_TRUE(waitUntil([&] { return model->openThread().has_value(); }));
  model->archiveAfterCodeCopied(thread);
  // Only the toast's own timer waits: no archive is scheduled.
  for (double delay : timers->pendingDelays()) EXPECT_EQ(delay, Toast::kDefaultDuration);
  timers->advance(2);
  EXPECT_EQ(model->toast()->message, "Code copied");
}

TEST_F(CodesTest, TheReadersCardArchivesOnlyWhileTheConversationIsStillOpen) {
  auto thread = first();
  model->setSelectedThreadID(thread.id());
  ASSERT_TRUE(waitUntil([&] { return model->openThread().has_value(); }));
  model->archiveAfterCodeCopied(thread);
  EXPECT_EQ(model->toast(), std::nullopt);
  timers->advance(1.2);
  EXPECT_EQ(folderOfA(), std::to_string(archive));

  // Moved on to another conversation before the delay: nothing happens.
  model->runToastAction();
  ASSERT_TRUE(reloadAndWait(2));
  model->setSelectedThreadID(thread.id());
  model->archiveAfterCodeCopied(thread);
  model->setSelectedThreadID(std::nullopt);
  timers->advance(2);
  EXPECT_NE(folderOfA(), std::to_string(archive));
}

}  // namespace
}  // namespace quillmere
