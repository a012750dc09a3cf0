// Pins and follow-up reminders: the toasts, the reminder on the open
// conversation, and the check that removes answered reminders and
// notifies due ones once.
#include <gtest/gtest.h>

#include "models/base/DateTexts.h"
#include "models/testing/AppModelFixture.h"
#include "store/Store.h"

namespace quillmere {
namespace {

using testing::AppModelFixture;
using testing::TestMessage;
using testing::waitUntil;

class FollowUpsTest : public AppModelFixture {
 protected:
  // The base class has to be set up first, because the two folders are added to its store.
  void SetUp() override {
    AppModelFixture::SetUp();
    sent = testing::addTestFolder(store(), "acct", "Sent", FolderRole::sent);
    drafts = testing::addTestFolder(store(), "acct", "Drafts", FolderRole::drafts);
  }
  // A message the user sent in the conversation, to `toJSON`.
  std::int64_t mine(const std::string& threadKey, const std::string& messageID,
                    std::string toJSON = R"([{"name":"Bea","email":"bea@example.com"}])", double ago = 300) {
    // The thread key is part of the subject, so a notification can be traced to its conversation:
    // key "t" gives "Plans t". The default age of 300 seconds leaves room for older and newer
    // messages around it.
    return message(sent, threadKey, {.messageID = messageID, .subject = "Plans " + threadKey, .fromName = "Me",
                                     .fromEmail = "me@example.com", .toJSON = std::move(toJSON), .date = kNow - ago});
  }
  // Empty text stands for no toast, so comparing is possible without checking first.
  std::string shown() { return model->toast() ? model->toast()->message : ""; }
  ThreadSummary thread(const std::string& key) {
    for (const auto& t : model->threads())
      if (t.threadKey == key) return t;
    // ASSERT macros need a function returning void, so the failure is recorded here and an empty
    // summary returned.
    ADD_FAILURE() << "no conversation " << key;
    return {};
  }
  // Selects the conversation and waits for its messages.
  void open(const std::string& key, size_t messages) {
    // The selection id is the account and the thread key joined by a bar.
    model->setSelectedThreadID("acct|" + key);
    // setFollowUp picks from the loaded messages, so a test that went on too early would find
    // none. A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_TRUE(waitUntil([&] { return model->messages().size() == messages; }));
  }

  std::int64_t sent = 0, drafts = 0;
};

TEST_F(FollowUpsTest, PinningAndUnpinningConfirmAndAFailedWriteSaysSo) {
  message(inbox, "p");
  ASSERT_TRUE(reloadAndWait(1));
  model->togglePin(thread("p"));
  EXPECT_EQ(shown(), "Pinned to the top");
  EXPECT_EQ(model->toast()->symbol, "pin.fill");
  EXPECT_EQ(model->toast()->tone, Tone::neutral);
  EXPECT_TRUE(nudges.empty());  // pins are local
  // The toast is there at once, but the pinned ids follow later. Waiting also means the next
  // toggle starts from a model that knows about the pin.
  ASSERT_TRUE(waitUntil([&] { return model->pinnedIDs().contains("acct|p"); }));

  model->togglePin(thread("p"));
  EXPECT_EQ(shown(), "Unpinned");
  EXPECT_EQ(model->toast()->symbol, "pin.slash.fill");
  ASSERT_TRUE(waitUntil([&] { return model->pinnedIDs().empty(); }));

  // The trigger makes SQLite refuse every insert into pin while the rest of the store keeps
  // working, which gives a write failure on demand.
  store().writer().write([](sql::Connection& c) {
    c.run("CREATE TRIGGER refuse BEFORE INSERT ON pin BEGIN SELECT RAISE(ABORT, 'refused'); END");
  });
  // The conversation is unpinned by now, so this toggle has to insert a row and runs into the
  // trigger.
  model->togglePin(thread("p"));
  EXPECT_EQ(shown(), "Couldn't pin this conversation.");
  EXPECT_EQ(model->toast()->tone, Tone::danger);
}

TEST_F(FollowUpsTest, AReminderGoesOnTheLatestMessageThatIsNotADraft) {
  // The three messages are 600, 300 and 60 seconds old. The draft is the newest, so choosing
  // simply by date would put the reminder on it.
  message(inbox, "f", {.date = kNow - 600});
  mine("f", "<sent@x>");
  message(drafts, "f", {.messageID = "<draft@x>", .date = kNow - 60});
  ASSERT_TRUE(reloadAndWait(1));
  // The count includes the draft, which makes sure it was loaded and was passed over by
  // setFollowUp itself.
  open("f", 3);

  model->setFollowUp(thread("f"), FollowUpOption::oneDay);
  ASSERT_EQ(model->followUps().size(), 1u);
  Date oneDay = remindAt(FollowUpOption::oneDay, model->now(), model->calendar());
  EXPECT_EQ(model->followUps()[0].messageID, "<sent@x>");
  EXPECT_EQ(model->followUps()[0].remindAt, oneDay);
  EXPECT_EQ(model->followUp(thread("f")), model->followUps()[0]);
  EXPECT_EQ(shown(), "I'll remind you " + formatTimestamp(oneDay, model->now(), model->calendar()) +
                         " if there's no reply");
  EXPECT_EQ(model->toast()->symbol, "bell.fill");
  EXPECT_EQ(model->toast()->tone, Tone::accent);

  // Again, later: still one reminder, moved, and not yet notified.
  store().markFollowUpNotified("acct", "<sent@x>");
  model->setFollowUp(thread("f"), FollowUpOption::oneWeek);
  ASSERT_EQ(model->followUps().size(), 1u);
  EXPECT_EQ(model->followUps()[0].remindAt, remindAt(FollowUpOption::oneWeek, model->now(), model->calendar()));
  EXPECT_FALSE(model->followUps()[0].isNotified);
}

TEST_F(FollowUpsTest, NoReminderWithoutAMessageIDOrWithOnlyDrafts) {
  auto row = message(inbox, "e");
  // The id is blanked in the table directly, before the model loads the conversation.
  store().writer().write([&](sql::Connection& c) { c.run("UPDATE message SET messageId = '' WHERE id = ?", row); });
  ASSERT_TRUE(reloadAndWait(1));
  open("e", 1);
  // It returns before any write, so there is neither a confirmation nor an error toast.
  model->setFollowUp(thread("e"), FollowUpOption::threeDays);
  EXPECT_TRUE(model->followUps().empty());
  EXPECT_FALSE(model->toast());
}

TEST_F(FollowUpsTest, TheCheckRemovesAnsweredRemindersAndNotifiesDueOnesOnce) {
  // Both dates are relative to the model's clock, so which reminders are due does not depend on
  // when the test runs.
  Date past = model->now().adding(-10), future = model->now().adding(1000);
  // Each conversation stands for one case: "w" is due and unanswered, "a" answered, "z" has a
  // recipient without a name, "t" has no recipient and "later" is not due yet.
  mine("w", "<w@x>");
  mine("a", "<a@x>");
  message(inbox, "a", {.date = kNow - 100});  // the answer
  mine("z", "<z@x>", R"([{"name":"","email":"zed@example.com"}])");
  mine("t", "<t@x>", "[]");
  mine("later", "<later@x>");
  // Written straight to the store, because the model offers only fixed choices and could not set a
  // past date or a reminder for "<gone@x>", which no stored message carries.
  for (const auto& [id, when] : std::vector<std::pair<std::string, Date>>{
           {"<w@x>", past}, {"<a@x>", future}, {"<z@x>", past}, {"<t@x>", past}, {"<later@x>", future},
           {"<gone@x>", past}})
    store().setFollowUp("acct", id, when);

  // Unforced, yet it runs: no check has been made so far.
  model->followUpReminders().checkFollowUps(false);
  std::map<std::string, NotificationRequest> posted;
  for (const auto& request : notifications->added) posted[request.identifier] = request;
  // The three are w, z and t. The answered one was removed, "later" is not due, and "<gone@x>" has
  // no conversation to open.
  ASSERT_EQ(posted.size(), 3u);
  EXPECT_EQ(posted["followup-acct-w"].title, "No reply from Bea yet");
  EXPECT_EQ(posted["followup-acct-z"].title, "No reply from zed@example.com yet");
  const auto& them = posted["followup-acct-t"];
  EXPECT_EQ(them.title, "No reply from them yet");
  EXPECT_EQ(them.categoryIdentifier, "followup");
  EXPECT_EQ(them.subtitle, "Plans t");
  EXPECT_EQ(them.body, "You asked to be reminded. Open the conversation to follow up.");
  EXPECT_EQ(them.threadIdentifier, std::nullopt);
  EXPECT_EQ(them.userInfo, (std::map<std::string, std::string>{{"accountID", "acct"}, {"threadKey", "t"}, {"code", ""}}));

  std::vector<std::string> left;
  // The exclamation mark shows which reminders are marked as notified. Sorting keeps the
  // comparison independent of the order the store returns.
  for (const auto& f : model->followUps()) left.push_back(f.messageID + (f.isNotified ? "!" : ""));
  std::sort(left.begin(), left.end());
  // Answered: gone though not due. Without a stored message: kept, never notified.
  EXPECT_EQ(left, (std::vector<std::string>{"<gone@x>", "<later@x>", "<t@x>!", "<w@x>!", "<z@x>!"}));

  // Forced, so the 30 second spacing can't be what keeps the count at three; only the notified
  // marks can.
  model->followUpReminders().checkFollowUps(true);
  EXPECT_EQ(notifications->added.size(), 3u);  // once each
}

TEST_F(FollowUpsTest, UnforcedChecksRunAtMostOnceInThirtySeconds) {
  mine("w", "<w@x>");
  // No reminder exists yet, so this check does nothing but start the spacing.
  model->followUpReminders().checkFollowUps(false);
  Date checked = model->followUpReminders().lastFollowUpCheck();
  EXPECT_EQ(checked, model->now());

  // Already due by a second, so from here on only the spacing can hold the notification back.
  store().setFollowUp("acct", "<w@x>", model->now().adding(-1));
  // Exactly 30 seconds is the edge that is still skipped, and a skipped check leaves the recorded
  // time as it was. The further half second lets it through.
  timers->advance(30);
  model->followUpReminders().checkFollowUps(false);
  EXPECT_TRUE(notifications->added.empty());
  EXPECT_EQ(model->followUpReminders().lastFollowUpCheck(), checked);
  timers->advance(0.5);
  model->followUpReminders().checkFollowUps(false);
  EXPECT_EQ(notifications->identifiers(), std::vector<std::string>{"followup-acct-w"});

  store().setFollowUp("acct", "<w@x>", model->now().adding(-1));  // moved again: notifiable again
  // No time has passed since the last check, so without force this one would be skipped.
  model->followUpReminders().checkFollowUps(true);
  EXPECT_EQ(notifications->added.size(), 2u);
}

}  // namespace
}  // namespace quillmere
