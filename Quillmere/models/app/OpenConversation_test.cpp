// Opening a conversation: its messages, the trash rule, the three
// mark-read modes and the conversation read ahead while triaging.
#include <algorithm>

#include <gtest/gtest.h>

#include "models/testing/AppModelFixture.h"
#include "store/BodyState.h"
#include "store/Store.h"

namespace quillmere {
namespace {

using namespace std::chrono_literals;
using testing::AppModelFixture;
using testing::TestMessage;
using testing::waitUntil;

class ConversationTest : public AppModelFixture {
 protected:
  void SetUp() override {
    AppModelFixture::SetUp();
    first = message(inbox, "a", {.date = kNow - 600});
    second = message(inbox, "a", {.date = kNow - 60});
    message(inbox, "b");
    ASSERT_TRUE(reloadAndWait(2));
  }
  bool seen(std::int64_t row) { return testing::messageColumn(store(), row, "seen") == "1"; }
  bool open(const std::string& id, size_t messages) {
    model->setSelectedThreadID(id);
    return waitUntil([&] { return model->messages().size() == messages; });
  }

  std::int64_t first = 0, second = 0;
};

TEST_F(ConversationTest, MarkReadModes) {
  struct Case {
    const char* mode;
    double stay;  // seconds the conversation stays selected
    bool marked;
  };
  const Case cases[] = {
      {"immediately", 0, true},  {"afterDelay", 1.9, false}, {"afterDelay", 2, true},
      {"manually", 10, false},   {"nonsense", 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.stay));
    store().setSeen(false, {first, second});
    setSetting("markReadMode", c.mode);
    ASSERT_TRUE(open("acct|a", 2));
    EXPECT_EQ(model->conversation().markedReadThread(), "acct|a");
    timers->advance(c.stay);
    model->setSelectedThreadID("acct|b");
    timers->advance(5);  // a delayed mark that was left behind does nothing
    EXPECT_EQ(seen(first), c.marked);
    EXPECT_EQ(seen(second), c.marked);
    model->setSelectedThreadID(std::nullopt);
  }
}

TEST_F(ConversationTest, MarkingReadHappensOncePerOpening) {
  setSetting("markReadMode", "immediately");
  ASSERT_TRUE(open("acct|a", 2));
  ASSERT_TRUE(waitUntil([&] { return !model->messages()[0].isUnread; }));
  // The user marks it unread again while it stays open: it stays unread.
  store().setSeen(false, {first});
  ASSERT_TRUE(waitUntil([&] { return model->messages()[0].isUnread; }));
  testing::processEventsFor(50ms);
  EXPECT_FALSE(seen(first));

  // Re-opening the same conversation does not count as a new opening...
  model->conversation().openSelectedThread();
  testing::processEventsFor(100ms);
  EXPECT_FALSE(seen(first));
  // ...opening another one and coming back does.
  ASSERT_TRUE(open("acct|b", 1));
  model->setSelectedThreadID("acct|a");
  ASSERT_TRUE(waitUntil([&] { return seen(first); }));
}

TEST_F(ConversationTest, TrashedMessagesShowOnlyInTrashJunkAndSearch) {
  setSetting("markReadMode", "manually");
  store().move(std::vector<std::int64_t>{first}, trash);
  ASSERT_TRUE(open("acct|a", 1));
  EXPECT_EQ(model->messages()[0].id, second);

  model->setMailbox(Mailbox::trash);
  ASSERT_TRUE(waitUntil([&] { return model->threads().size() == 1; }));
  ASSERT_TRUE(open("acct|a", 2));

  model->setMailbox(Mailbox::inbox);
  model->setSearchText("Subject");
  ASSERT_TRUE(waitUntil([&] { return model->threads().size() == 2; }));
  ASSERT_TRUE(open("acct|a", 2));
}

TEST_F(ConversationTest, ClearingTheSelectionClosesTheConversation) {
  setSetting("markReadMode", "manually");
  ASSERT_TRUE(open("acct|a", 2));
  EXPECT_EQ(model->openThread()->threadKey, "a");
  model->setSelectedThreadID(std::nullopt);
  EXPECT_EQ(model->openThread(), std::nullopt);
  EXPECT_TRUE(model->messages().empty());
  EXPECT_EQ(model->conversation().markedReadThread(), std::nullopt);
  // No list of the closed conversation arrives later.
  message(inbox, "a");
  testing::processEventsFor(100ms);
  EXPECT_TRUE(model->messages().empty());
}

// Every message of the open conversation leaves with no command of the
// window (a reopened draft sent from the drafts, mail moved on another
// device): the conversation that took its place in the list opens, the one
// before it at the end, or nothing; the reader is never left waiting for
// messages that will not come.
TEST_F(ConversationTest, AConversationWhoseMailLeftGivesWayToTheNext) {
  setSetting("markReadMode", "manually");
  message(inbox, "c", {.date = kNow - 1200});
  message(inbox, "d", {.date = kNow - 2400});
  ASSERT_TRUE(reloadAndWait(4));
  auto listed = [&](size_t at) { return model->threads().at(at).id(); };
  // Opens the conversation and moves all its messages to the trash, as
  // another device would.
  auto openAndTrash = [&](const std::string& id) {
    model->setSelectedThreadID(id);
    ASSERT_TRUE(waitUntil([&] { return !model->messages().empty(); }));
    std::vector<std::int64_t> rows;
    for (const auto& shown : model->messages()) rows.push_back(shown.id);
    store().move(rows, FolderRole::trash);
  };
  struct Case {
    const char* name;
    size_t open;                   // its place in the list
    std::optional<size_t> opens;   // the place of the one that opens, in the list before
  } cases[] = {
      {"between two: the next opens", 1, 2},
      {"the last: the one before opens", 2, 1},
      {"the first: the next opens", 0, 1},
      {"the only one: nothing opens", 0, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string leaving = listed(c.open);
    const std::optional<std::string> next = c.opens ? std::optional(listed(*c.opens)) : std::nullopt;
    ASSERT_NO_FATAL_FAILURE(openAndTrash(leaving));
    // The next case reads the list: the one without it.
    EXPECT_TRUE(waitUntil([&] {
      return std::none_of(model->threads().begin(), model->threads().end(),
                          [&](const ThreadSummary& thread) { return thread.id() == leaving; });
    })) << leaving << " is still listed";
    EXPECT_TRUE(waitUntil([&] { return model->selectedThreadID() == next; }))
        << "still " << model->selectedThreadID().value_or("nothing");
    if (next) {
      EXPECT_TRUE(waitUntil([&] { return model->openThread() && model->openThread()->id() == *next &&
                                         !model->messages().empty(); }));
    } else {
      EXPECT_FALSE(model->openThread());
      EXPECT_TRUE(model->messages().empty());
    }
  }
}

TEST_F(ConversationTest, AFocusedThreadOpensOnlyTheConversationItNames) {
  setSetting("markReadMode", "manually");
  auto outside = message(archive, "c");
  ThreadSummary focused;
  focused.accountID = "acct";
  focused.threadKey = "c";
  // A focused row for another conversation is dropped by the next opening.
  model->conversation().setFocusedThread(focused);
  model->setSelectedThreadID("acct|zzz");
  EXPECT_EQ(model->conversation().focusedThread(), std::nullopt);
  EXPECT_EQ(model->openThread(), std::nullopt);
  model->setSelectedThreadID("acct|c");
  EXPECT_EQ(model->openThread(), std::nullopt);

  model->setSelectedThreadID(std::nullopt);
  model->conversation().setFocusedThread(focused);
  ASSERT_TRUE(open("acct|c", 1));
  EXPECT_EQ(model->openThread()->threadKey, "c");
  EXPECT_EQ(model->messages()[0].id, outside);
}

TEST_F(ConversationTest, WhileTriagingTheNextConversationOpensWithItsCurrentMessagesAtOnce) {
  setSetting("markReadMode", "manually");
  const std::string first = model->threads()[0].id();
  const std::string next = model->threads()[1].id();
  model->setSelectedThreadID(first);
  model->startTriage();
  ASSERT_TRUE(waitUntil([&] { return !model->messages().empty(); }));
  // A message arriving in the next conversation meanwhile is in it too.
  const auto arrived = message(inbox, next.substr(next.find('|') + 1), {.date = kNow - 1});
  testing::processEventsFor(200ms);

  // Whoever watches sees one change, never an empty conversation nor
  // messages with the conversation before.
  std::vector<std::pair<std::string, size_t>> changes;
  auto watch = QObject::connect(model.get(), &AppModel::messagesChanged, [&] {
    changes.emplace_back(model->openThread() ? model->openThread()->id() : "", model->messages().size());
  });
  model->move(*model->openThread(), FolderRole::archive, "Archived", "archivebox.fill", Tone::success);
  QObject::disconnect(watch);
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].first, next);
  EXPECT_EQ(changes[0].second, model->messages().size());
  ASSERT_EQ(model->openThread()->id(), next);
  // In the same turn, without waiting for a read: "a" had two, "b" one.
  ASSERT_EQ(model->messages().size(), next == "acct|a" ? 3u : 2u);
  EXPECT_EQ(model->messages().back().id, arrived);
}

}  // namespace
}  // namespace quillmere
