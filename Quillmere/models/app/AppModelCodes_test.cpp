// Copying sign-in codes: what reaches the clipboard, the toast, and when
// the archive that follows runs unless used codes are kept. The archive is
// the command registry's (its effect: CommandSurfaces_test).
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
    message(inbox, "a", {.date = kNow - 60});
    message(inbox, "b", {.date = kNow - 120});
    ASSERT_TRUE(reloadAndWait(2));
  }
  ThreadSummary first() { return model->threads().front(); }
  // Stands for the registry's archive: records the conversation it ran on.
  AppModel::ConversationCommand archive() {
    return [this](AppModel&, const ThreadSummary& thread) { archived.push_back(thread.id()); };
  }

  std::vector<std::string> archived;
};

TEST_F(CodesTest, CopyingPutsTheCodeWithoutBlanksOnTheClipboardThenArchives) {
  auto thread = first();
  model->copyCode("123\u00a0456\t7\n8\u2009", thread, archive());
  EXPECT_EQ(desktop->copied, std::vector<std::string>{"12345678"});
  EXPECT_EQ(model->toast()->message, "Code copied. The mail it came in is archived.");
  EXPECT_EQ(model->toast()->symbol, "doc.on.doc.fill");

  timers->advance(1.3);
  EXPECT_TRUE(archived.empty());
  timers->advance(0.2);
  EXPECT_EQ(archived, std::vector<std::string>{thread.id()});
}

TEST_F(CodesTest, KeepingUsedCodesOnlyCopies) {
  setSetting("archiveUsedCodes", false);
  model->copyCode("987654", first(), archive());
  EXPECT_EQ(model->toast()->message, "Code copied");
  timers->advance(5);
  EXPECT_TRUE(archived.empty());
  EXPECT_EQ(desktop->copied, std::vector<std::string>{"987654"});
}

TEST_F(CodesTest, DemoMailIsNeverArchived) {
  model->startDemo();
  ASSERT_TRUE(waitUntil([&] { return !model->threads().empty(); }));
  auto thread = model->threads().front();
  model->copyCode("12 34", thread, archive());
  EXPECT_EQ(model->toast()->message, "Code copied");
  model->setSelectedThreadID(thread.id());
  ASSERT_TRUE(waitUntil([&] { return model->openThread().has_value(); }));
  model->archiveAfterCodeCopied(thread, archive());
  // Only the toast's own timer waits: no archive is scheduled.
  for (double delay : timers->pendingDelays()) EXPECT_EQ(delay, Toast::kDefaultDuration);
  timers->advance(2);
  EXPECT_EQ(model->toast()->message, "Code copied");
  EXPECT_TRUE(archived.empty());
}

TEST_F(CodesTest, TheReadersCardArchivesOnlyWhileTheConversationIsStillOpen) {
  auto thread = first();
  model->setSelectedThreadID(thread.id());
  ASSERT_TRUE(waitUntil([&] { return model->openThread().has_value(); }));
  model->archiveAfterCodeCopied(thread, archive());
  EXPECT_EQ(model->toast(), std::nullopt);
  timers->advance(1.2);
  EXPECT_EQ(archived, std::vector<std::string>{thread.id()});

  // Moved on to another conversation before the delay: nothing happens.
  model->archiveAfterCodeCopied(thread, archive());
  model->setSelectedThreadID(std::nullopt);
  timers->advance(2);
  EXPECT_EQ(archived.size(), 1u);
}

}  // namespace
}  // namespace quillmere
