// The reader pane's state over a real application model: what fills the
// pane, the default expansion, the summary written on request over a
// scripted stream, and the follow-up banner with its cancel.
#include "models/reader/ReaderModel.h"

#include <gtest/gtest.h>

#include "models/testing/AppModelFixture.h"
#include "models/testing/ScriptedGeneration.h"
#include "store/BodyState.h"

namespace quillmere {
namespace {

using testing::AppModelFixture;
using testing::waitUntil;

class ReaderModelTest : public AppModelFixture {
 protected:
  void SetUp() override {
    textGeneration = generation;
    AppModelFixture::SetUp();
    setSetting("markReadMode", "manually");
    // "a": five messages, the second and third unread; "b": one message.
    for (int i = 0; i < 5; ++i) {
      rows.push_back(message(inbox, "a", {.fromName = "Sender " + std::to_string(i), .date = kNow - 600 + i * 60,
                                          .seen = i != 1 && i != 2, .bodyState = BodyState::stored}));
      store().saveBody(rows.back(), "Body " + std::to_string(i), "");
    }
    single = message(inbox, "b", {.date = kNow - 3600, .seen = true, .bodyState = BodyState::stored});
    store().saveBody(single, "Only one", "");
    ASSERT_TRUE(reloadAndWait(2));
    reader.setApp(model.get());
  }
  void TearDown() override { reader.setApp(nullptr); }

  bool open(const std::string& id) {
    model->setSelectedThreadID(id);
    return waitUntil([&] { return !model->messages().empty() && model->openThread()->id() == id; });
  }
  std::set<std::int64_t> shownExpanded() {
    std::set<std::int64_t> ids;
    for (const auto& message : model->messages())
      if (reader.isExpanded(message.id)) ids.insert(message.id);
    return ids;
  }
  // Lets the stream's queued calls arrive.
  void settle() { testing::processEventsFor(std::chrono::milliseconds(50)); }
  void yield(size_t request, const std::string& text) {
    generation->replies.at(request).yield(text);
    settle();
  }
  void finish(size_t request, std::exception_ptr error = nullptr) {
    if (error)
      generation->replies.at(request).fail(error);
    else
      generation->replies.at(request).finish();
    settle();
  }

  std::shared_ptr<testing::ScriptedGeneration> generation = std::make_shared<testing::ScriptedGeneration>();
  ReaderModel reader;
  std::vector<std::int64_t> rows;
  std::int64_t single = 0;
};

TEST_F(ReaderModelTest, ChoosesWhatFillsThePane) {
  using Content = ReaderTexts::Content;
  // The inbox with conversations and nothing open: Today.
  EXPECT_EQ(reader.contentValue(), Content::today);
  model->setSearchText("from:ann");
  EXPECT_EQ(reader.contentValue(), Content::empty);
  model->setSearchText("");
  EXPECT_EQ(reader.contentValue(), Content::today);
  model->setMailbox(Mailbox::archive);
  EXPECT_EQ(reader.contentValue(), Content::empty);
  model->setMailbox(Mailbox::inbox);
  ASSERT_TRUE(reloadAndWait(2));

  ASSERT_TRUE(open("acct|a"));
  EXPECT_EQ(reader.contentValue(), Content::conversation);
  EXPECT_EQ(reader.content(), "conversation");
  EXPECT_EQ(reader.bottomBar(), "reply");

  // A reply docks under the conversation it answers; a new message fills the pane.
  ComposerDraft reply;
  reply.repliedRowID = rows.back();
  reply.repliedThreadID = "acct|a";
  model->setComposer(reply);
  EXPECT_EQ(reader.contentValue(), Content::conversation);
  EXPECT_EQ(reader.bottomBar(), "docked");
  EXPECT_EQ(reader.composerID(), QString::fromStdString(reply.id.uuidString()));
  model->setComposer(ComposerDraft{});
  EXPECT_EQ(reader.contentValue(), Content::composer);

  // Two selected conversations win over both.
  model->setSelectedIDs({"acct|a", "acct|b"});
  EXPECT_EQ(reader.contentValue(), Content::bulk);
  model->setSelectedIDs({});
  model->setComposer(std::nullopt);

  // The same reply with no conversation open fills the pane.
  model->setSelectedThreadID(std::nullopt);
  ASSERT_TRUE(waitUntil([&] { return !model->openThread(); }));
  model->setComposer(reply);
  EXPECT_EQ(reader.contentValue(), Content::composer);
  model->setComposer(std::nullopt);

  model->setIsTriaging(true);
  EXPECT_EQ(reader.contentValue(), Content::triageDone);
}

TEST_F(ReaderModelTest, TheEmptyStateCountsUnreadWhereItIs) {
  // The inbox: the inbox's unread count (conversation "a" is unread).
  EXPECT_EQ(reader.emptyTitle(), "No conversation selected");
  EXPECT_TRUE(reader.showsEmptyDetails());
  EXPECT_EQ(reader.unreadLine(), QString("%1 unread in Inbox").arg(model->count(Mailbox::inbox)));
  // Elsewhere: the unread rows of the list.
  model->setMailbox(Mailbox::trash);
  ASSERT_TRUE(reloadAndWait(0));
  EXPECT_EQ(reader.emptyTitle(), "Nothing to read here");
  EXPECT_FALSE(reader.showsEmptyDetails());
}

TEST_F(ReaderModelTest, DefaultExpansionOncePerConversation) {
  // Rows are inserted already expanded or not, so their views are made once.
  std::set<std::int64_t> insertedExpanded;
  QObject watcher;
  QObject::connect(reader.messages(), &QAbstractItemModel::rowsInserted, &watcher,
                   [&](const QModelIndex&, int first, int last) {
                     for (int row = first; row <= last; ++row) {
                       const QModelIndex index = reader.messages()->index(row);
                       if (index.data(ReaderMessageList::IsExpandedRole).toBool())
                         insertedExpanded.insert(index.data(ReaderMessageList::RowIDRole).toLongLong());
                     }
                   });
  ASSERT_TRUE(open("acct|a"));
  EXPECT_EQ(reader.expandedThread(), "acct|a");
  EXPECT_EQ(shownExpanded(), (std::set<std::int64_t>{rows[1], rows[2], rows[4]}));
  EXPECT_EQ(insertedExpanded, shownExpanded());

  // Toggling twice returns a message to where it was.
  reader.toggle(rows[0]);
  EXPECT_TRUE(reader.isExpanded(rows[0]));
  reader.toggle(rows[0]);
  EXPECT_FALSE(reader.isExpanded(rows[0]));

  // A message arriving later starts collapsed, even unread.
  auto late = message(inbox, "a", {.date = kNow - 10, .bodyState = BodyState::stored});
  ASSERT_TRUE(waitUntil([&] { return model->messages().size() == 6; }));
  EXPECT_FALSE(reader.isExpanded(late));
  EXPECT_TRUE(reader.isExpanded(rows[4]));
  EXPECT_EQ(reader.messages()->count(), 6);

  // A one-message conversation is always expanded, toggled or not.
  ASSERT_TRUE(open("acct|b"));
  EXPECT_TRUE(reader.isExpanded(single));
  reader.toggle(single);
  EXPECT_TRUE(reader.isExpanded(single));
}

TEST_F(ReaderModelTest, APaneShownOverLoadedMessagesWaitsForTheirNextChange) {
  ASSERT_TRUE(open("acct|a"));
  ReaderModel fresh;
  fresh.setApp(model.get());
  EXPECT_EQ(fresh.expandedThread(), std::nullopt);
  for (auto row : rows) EXPECT_FALSE(fresh.isExpanded(row));
  message(inbox, "a", {.date = kNow - 10});
  ASSERT_TRUE(waitUntil([&] { return model->messages().size() == 6; }));
  EXPECT_TRUE(fresh.isExpanded(rows[1]));
  fresh.setApp(nullptr);
}

TEST_F(ReaderModelTest, MessagesLeavingTheConversationLeaveTheColumn) {
  ASSERT_TRUE(open("acct|a"));
  // Rows disappear (moved elsewhere): the column follows without a crash.
  store().move({rows[0], rows[2]}, FolderRole::trash);
  ASSERT_TRUE(waitUntil([&] { return reader.messages()->count() == 3; }));
  EXPECT_EQ(reader.messages()->messages().front().id, rows[1]);
  EXPECT_EQ(reader.countText(), "3 messages");
  // The rest leave with the inbox's only other conversation, so nothing
  // takes the open one's place and the column empties.
  store().move({rows[1], rows[3], rows[4], single}, FolderRole::trash);
  ASSERT_TRUE(waitUntil([&] { return model->messages().empty(); }));
  EXPECT_EQ(reader.messages()->count(), 0);
  EXPECT_FALSE(reader.hasMessages());
  EXPECT_EQ(reader.participants(), "");
}

TEST_F(ReaderModelTest, HeaderAndReplyBar) {
  ASSERT_TRUE(open("acct|a"));
  EXPECT_EQ(reader.subject(), "Subject");
  EXPECT_EQ(reader.participants(), "Sender 0, Sender 1 and 3 others");
  EXPECT_EQ(reader.countText(), "5 messages");
  EXPECT_TRUE(reader.showsSummarize());
  EXPECT_EQ(reader.replyBarText(), QString::fromUtf8("Reply to Sender 4\u2026"));
  EXPECT_EQ(reader.replyAccessibleName(), "Reply to Sender 4");
  generation->unavailable = "No model.";
  ASSERT_TRUE(open("acct|b"));
  EXPECT_EQ(reader.countText(), "");
  EXPECT_FALSE(reader.showsSummarize());
}

TEST_F(ReaderModelTest, AMessageWithoutSubjectSenderOrBodyShowsTheFallbacks) {
  auto bare = message(inbox, "bare", {.subject = "", .fromName = "", .fromEmail = "", .toJSON = "[]",
                                      .date = kNow - 30, .bodyState = BodyState::stored});
  store().saveBody(bare, "", "");
  ASSERT_TRUE(reloadAndWait(3));
  ASSERT_TRUE(open("acct|bare"));
  EXPECT_EQ(reader.subject(), "(no subject)");
  EXPECT_EQ(reader.participants(), "");
  EXPECT_EQ(reader.replyAccessibleName(), "Reply to sender");
  EXPECT_FALSE(reader.hasCode());
  EXPECT_EQ(reader.translationText(), "");
  EXPECT_TRUE(reader.isExpanded(bare));
}

TEST_F(ReaderModelTest, SummaryStreamsThenIsCachedWithItsEngine) {
  ASSERT_TRUE(open("acct|a"));
  EXPECT_TRUE(generation->replies.empty());  // opening never summarises
  reader.summarize();
  ASSERT_EQ(generation->replies.size(), 1u);
  EXPECT_EQ(generation->budgets[0], 350);
  EXPECT_TRUE(reader.isSummarizing());
  EXPECT_TRUE(reader.showsSummary());
  EXPECT_EQ(reader.summary(), "");
  EXPECT_FALSE(reader.showsSummarize());
  yield(0, "\u2022 Dinner");
  EXPECT_EQ(reader.summaryText(), QString::fromUtf8("\u2022 Dinner"));
  yield(0, "\u2022 Dinner on Friday\n");
  generation->engine = "Later";
  finish(0);
  EXPECT_FALSE(reader.isSummarizing());
  EXPECT_EQ(reader.summary(), "\u2022 Dinner on Friday\n");
  EXPECT_EQ(model->threadSummaries().at("acct|a"), (AppModel::GeneratedSummary{"\u2022 Dinner on Friday\n", "Tiny"}));
  EXPECT_EQ(reader.summaryEngine(), "Tiny");

  // Closed, then asked again: the cache, at once, without a run; the run id stays.
  reader.resetSummary();
  EXPECT_FALSE(reader.showsSummary());
  EXPECT_TRUE(reader.showsSummarize());
  const UUID run = reader.summaryRun();
  reader.summarize();
  EXPECT_EQ(generation->replies.size(), 1u);
  EXPECT_EQ(reader.summary(), "\u2022 Dinner on Friday\n");
  EXPECT_EQ(reader.summaryRun(), run);

  // Opening another conversation resets the card, and opening back shows
  // nothing until asked, cached or not.
  ASSERT_TRUE(open("acct|b"));
  EXPECT_FALSE(reader.showsSummary());
  ASSERT_TRUE(open("acct|a"));
  EXPECT_FALSE(reader.showsSummary());
  EXPECT_EQ(generation->replies.size(), 1u);
}

TEST_F(ReaderModelTest, StaleRunsAndClosingWhileStreamingLeaveNoTrace) {
  ASSERT_TRUE(open("acct|a"));
  reader.summarize();
  yield(0, "first run");
  // A second request stops the first: only the new run's text shows.
  reader.summarize();
  ASSERT_EQ(generation->replies.size(), 2u);
  EXPECT_EQ(reader.summary(), "");
  yield(0, "late words of the first run");
  finish(0);
  EXPECT_EQ(reader.summary(), "");
  EXPECT_TRUE(reader.isSummarizing());
  yield(1, "second run");
  EXPECT_EQ(reader.summary(), "second run");

  // Closing the card while it streams: gone at once, nothing more shows or is cached.
  reader.resetSummary();
  EXPECT_FALSE(reader.showsSummary());
  EXPECT_FALSE(reader.isSummarizing());
  yield(1, "second run, more");
  finish(1);
  EXPECT_FALSE(reader.showsSummary());
  EXPECT_EQ(model->threadSummaries().count("acct|a"), 0u);

  // Leaving the conversation while it streams does the same.
  reader.summarize();
  ASSERT_EQ(generation->replies.size(), 3u);
  ASSERT_TRUE(open("acct|b"));
  yield(2, "about a");
  finish(2);
  EXPECT_FALSE(reader.showsSummary());
  EXPECT_TRUE(model->threadSummaries().empty());
}

TEST_F(ReaderModelTest, EmptyAndFailedRuns) {
  ASSERT_TRUE(open("acct|a"));
  // Nothing but white space.
  reader.summarize();
  yield(0, " \n ");
  finish(0);
  EXPECT_EQ(reader.summary(), std::nullopt);
  EXPECT_EQ(reader.summaryError(), ReaderModel::kEmptySummary);
  EXPECT_FALSE(reader.showsSummarize());
  EXPECT_TRUE(model->threadSummaries().empty());

  // A failure after some words keeps them beside the error; nothing is cached.
  reader.summarize();
  EXPECT_EQ(reader.summaryError(), "");
  yield(1, "Some words");
  finish(1, std::make_exception_ptr(testing::ModelError()));
  EXPECT_EQ(reader.summary(), "Some words");
  EXPECT_EQ(reader.summaryError(), "The model file couldn't be opened.");
  EXPECT_FALSE(reader.isSummarizing());
  EXPECT_TRUE(model->threadSummaries().empty());

  // A failure before any words shows only the error.
  reader.summarize();
  finish(2, std::make_exception_ptr(testing::ModelError()));
  EXPECT_EQ(reader.summary(), std::nullopt);
  EXPECT_EQ(reader.summaryError(), "The model file couldn't be opened.");
}

TEST_F(ReaderModelTest, TheSummarizeCommandWaitsForNoRunAndAnOpenConversation) {
  model->requestSummary();  // nothing open
  settle();
  EXPECT_TRUE(generation->replies.empty());
  ASSERT_TRUE(open("acct|a"));
  model->requestSummary();
  settle();
  ASSERT_EQ(generation->replies.size(), 1u);
  model->requestSummary();  // ignored while it streams
  settle();
  EXPECT_EQ(generation->replies.size(), 1u);
  yield(0, "Done.");
  finish(0);
  EXPECT_EQ(reader.summary(), "Done.");
}

TEST_F(ReaderModelTest, FollowUpBannerAndItsCancel) {
  ASSERT_TRUE(open("acct|a"));
  EXPECT_FALSE(reader.hasFollowUp());
  const std::string messageID = model->messages().back().messageID;
  store().setFollowUp("acct", messageID, Date::fromUnix(kNow));
  model->reloadFollowUps();
  EXPECT_TRUE(reader.hasFollowUp());
  EXPECT_TRUE(reader.followUpDue());  // due at exactly now
  EXPECT_EQ(reader.followUpText(), "No reply yet. Time to follow up?");
  EXPECT_EQ(reader.followUpSymbol(), "bell.badge.fill");
  reader.cancelFollowUp();
  EXPECT_FALSE(reader.hasFollowUp());
  EXPECT_TRUE(store().followUps().empty());
  EXPECT_EQ(model->toast(), std::nullopt);
}

}  // namespace
}  // namespace quillmere
