// Inbox rules over a seeded store: the marker, the per-pass limit, the
// look-back window, every matching rule, folder targets and the on-demand run.
#include <gtest/gtest.h>

#include "models/testing/AppModelFixture.h"
#include "store/Store.h"

namespace quillmere {
namespace {

using testing::AppModelFixture;
using testing::TestMessage;

// A rule with a single condition, that the subject contains the word. The folder path is set
// afterwards and matters only to moveToFolder.
MailRule rule(std::string subjectWord, std::vector<MailRule::Action> actions, std::string folderPath = "") {
  auto made = MailRule::make("Rule", {MailRule::Condition::make(MailRule::Field::subject, MailRule::Match::contains,
                                                                std::move(subjectWord))},
                             std::move(actions));
  made.folderPath = std::move(folderPath);
  return made;
}

class RulesTest : public AppModelFixture {
 protected:
  // Values come back as text, so flags compare with "1" and a missing value reads as "NULL".
  std::string column(std::int64_t row, const char* name) { return testing::messageColumn(store(), row, name); }
  bool isRead(std::int64_t row) { return column(row, "seen") == "1"; }
  bool isStarred(std::int64_t row) { return column(row, "flagged") == "1"; }
  std::int64_t folderOf(std::int64_t row) {
    // A moved message keeps its folderId and names its target in pendingFolderId, so the pending
    // folder, when set, is where the user sees it.
    auto pending = column(row, "pendingFolderId");
    return std::stoll(pending == "NULL" ? column(row, "folderId") : pending);
  }
  // The thread key is passed separately as well as within the fields, so a test sets it just once.
  std::int64_t arrive(TestMessage fields = {}) { return message(inbox, fields.threadKey, fields); }
  // Looks by thread key alone, so tests must not use the same key in two accounts.
  bool isPinned(const std::string& threadKey) {
    return store().writer().read([&](sql::Connection& c) {
      return c.int64("SELECT COUNT(*) FROM pin WHERE threadKey = ?", threadKey).value_or(0) > 0;
    });
  }
};

TEST_F(RulesTest, TheFirstPassOnlyRecordsTheMarkerAndNothingHappensWithoutAnEnabledRule) {
  auto before = arrive({.subject = "Receipt 1"});
  auto disabled = rule("Receipt", {MailRule::Action::markRead});
  disabled.isEnabled = false;
  model->setRules({disabled});
  model->applyRulesToNewMail();
  // With no rule enabled the pass ends before it reads any mail, so the marker stays unset.
  EXPECT_FALSE(model->inboxRules().ruleMarker());

  // Stored while no marker exists. The first pass with an enabled rule only notes this row, the
  // highest so far, and leaves both messages unread.
  auto stored = arrive({.subject = "Receipt 2"});
  model->setRules({rule("Receipt", {MailRule::Action::markRead})});
  model->applyRulesToNewMail();
  EXPECT_EQ(model->inboxRules().ruleMarker(), stored);  // mail stored before the rule was enabled stays untouched
  EXPECT_FALSE(isRead(before));
  EXPECT_FALSE(isRead(stored));

  auto later = arrive({.subject = "Receipt 3"});
  model->applyRulesToNewMail();
  EXPECT_TRUE(isRead(later));
  EXPECT_EQ(model->inboxRules().ruleMarker(), later);
  // A single nudge over all the passes: the one that only set the marker changed nothing and so
  // nudged nobody.
  EXPECT_EQ(nudges, std::vector<std::string>{"acct"});
}

TEST_F(RulesTest, APassTakesFiftyMessagesInsideTheWindowAndNotFromOwnAddresses) {
  store().writer().write([](sql::Connection& c) { c.run("UPDATE account SET aliases = 'alias@example.com'"); });
  model->setRules({rule("Receipt", {MailRule::Action::star})});
  // Has to come before the messages are stored; otherwise the first real pass would only record
  // the marker and star nothing.
  model->applyRulesToNewMail();  // records the marker

  double launched = kNow;  // the fixture's model was made at kNow
  // The two dates sit on either side of the window's edge: one second beyond it is left out,
  // exactly on it is still taken.
  auto tooOld = arrive({.subject = "Receipt", .date = launched - AppModel::kNewMailWindow - 1});
  auto oldest = arrive({.subject = "Receipt", .date = launched - AppModel::kNewMailWindow});
  auto own = arrive({.subject = "Receipt", .fromEmail = "me@example.com"});
  auto alias = arrive({.subject = "Receipt", .fromEmail = "alias@example.com"});
  auto alreadyRead = arrive({.subject = "Receipt", .seen = true});
  std::vector<std::int64_t> burst;
  // Fifty messages would fill a pass alone. With two earlier ones taken as well, the last two of
  // the burst have to wait.
  for (int i = 0; i < 50; ++i) burst.push_back(arrive({.subject = "Receipt"}));

  model->applyRulesToNewMail();
  EXPECT_FALSE(isStarred(tooOld));
  EXPECT_TRUE(isStarred(oldest));
  EXPECT_FALSE(isStarred(own));
  EXPECT_TRUE(isStarred(alias));
  EXPECT_FALSE(isStarred(alreadyRead));
  // oldest, alias and 48 of the burst make the 50 of this pass.
  EXPECT_TRUE(isStarred(burst[47]));
  EXPECT_FALSE(isStarred(burst[48]));
  // The marker stops at the last message taken, not at the newest one stored; otherwise burst[48]
  // and burst[49] would be skipped for good.
  EXPECT_EQ(model->inboxRules().ruleMarker(), burst[47]);

  // Continues above the marker and takes the two left over.
  model->applyRulesToNewMail();
  EXPECT_TRUE(isStarred(burst[49]));
  EXPECT_EQ(model->inboxRules().ruleMarker(), burst[49]);
}

TEST_F(RulesTest, EveryMatchingRuleAppliesInOrderAndEachAccountIsNudgedOnce) {
  testing::addTestAccount(store(), "other", "you@example.net");
  auto otherInbox = testing::addTestFolder(store(), "other", "INBOX", FolderRole::inbox);
  // Three rules match the same word, so the actions run as star, mark read, archive, pin. The
  // archiving in the second must not keep the third from applying, since matching is done on the
  // mail as it was read.
  model->setRules({rule("Invoice", {MailRule::Action::star}), rule("Invoice", {MailRule::Action::markRead,
                                                                               MailRule::Action::archive}),
                   rule("Invoice", {MailRule::Action::pin})});
  // Only sets the marker, so that the messages stored next count as new.
  model->applyRulesToNewMail();

  auto first = arrive({.threadKey = "t1", .subject = "Invoice 12"});
  auto second = arrive({.threadKey = "t2", .subject = "Invoice 13"});
  auto elsewhere = message(otherInbox, "t3", {.accountID = "other", .subject = "Invoice 14"});
  auto unrelated = arrive({.threadKey = "t4", .subject = "Lunch"});
  model->applyRulesToNewMail();

  for (auto row : {first, second}) {
    EXPECT_TRUE(isStarred(row));
    EXPECT_TRUE(isRead(row));
    // A move started by a rule shows up as the pending folder, which folderOf looks at first.
    EXPECT_EQ(folderOf(row), archive);
  }
  // Pinning works on a conversation, not a message. It succeeds here because the pass for new mail
  // hands over each message's thread key.
  EXPECT_TRUE(isPinned("t1"));
  EXPECT_TRUE(isStarred(elsewhere));
  EXPECT_FALSE(isStarred(unrelated));
  EXPECT_FALSE(isPinned("t4"));
  // Two messages and three rules in "acct" still give one nudge. The accounts are gathered in a
  // set, so they come out in alphabetical order.
  EXPECT_EQ(nudges, (std::vector<std::string>{"acct", "other"}));
  EXPECT_FALSE(model->toast());  // rules confirm nothing
}

TEST_F(RulesTest, AFolderIsFoundByPathThenByNameInTheMessagesAccount) {
  // "A/Receipts" is listed ahead of "Receipts" and has the same name, so a search that compared
  // names first could pick the wrong folder.
  store().saveFolders("acct", {{"A/Receipts", FolderRole::other}, {"Receipts", FolderRole::other},
                               {"B/Misc", FolderRole::other}});
  testing::addTestAccount(store(), "other", "you@example.net");
  store().saveFolders("other", {{"Elsewhere", FolderRole::other}});
  // Rules look their targets up in the folders the model last read, so without this none of the
  // moves would find one.
  model->reloadUserFolders();
  auto idOf = [&](const std::string& path) {
    for (const auto& f : model->userFolders())
      if (f.path == path) return f.id;
    // The lambda needs one return type on both paths, hence the typed zero.
    ADD_FAILURE() << path;
    return std::int64_t{0};
  };

  struct Case {
    const char* target;
    std::int64_t expected;  // 0: stays in the inbox
  };
  const Case cases[] = {
      {"Receipts", idOf("Receipts")},       // the path wins over the earlier folder named so
      {" A/Receipts\t", idOf("A/Receipts")},  // spaces and tabs trimmed
      {"Misc", idOf("B/Misc")},             // by name
      {"receipts", 0},                      // exact case only
      {"Elsewhere", 0},                     // another account's folder
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    // A fresh message for each case, so a move or star from an earlier case can't make a later one
    // pass.
    auto row = arrive({.subject = "Receipt"});
    // Called directly, without matching, to test the target lookup alone. No thread key is needed
    // because neither action pins.
    model->inboxRules().applyRuleActions(
        rule("Receipt", {MailRule::Action::moveToFolder, MailRule::Action::star}, c.target), {row}, "acct",
        std::nullopt);
    // A target that isn't found leaves the message where it was; it is not an error.
    EXPECT_EQ(folderOf(row), c.expected ? c.expected : inbox);
    EXPECT_TRUE(isStarred(row));  // the other action runs either way
  }
}

TEST_F(RulesTest, ApplyingToTheInboxCountsMatchedMessagesReadOrNot) {
  testing::addTestAccount(store(), "other", "you@example.net");
  auto otherInbox = testing::addTestFolder(store(), "other", "INBOX", FolderRole::inbox);
  auto unread = arrive({.threadKey = "t1", .subject = "Newsletter"});
  // Matches both rules below but is counted once, since the result counts messages and not
  // matches.
  auto read = arrive({.threadKey = "t2", .subject = "Newsletter weekly", .seen = true});
  // The lower case subject is matched too: conditions ignore case, although folder names do not.
  auto other = message(otherInbox, "t3", {.accountID = "other", .subject = "newsletter"});
  // Already on its way to the trash, so it is no longer a candidate even though it was stored in
  // the inbox.
  auto moving = arrive({.subject = "Newsletter", .pendingFolderID = trash});
  auto archived = message(archive, "t5", {.subject = "Newsletter"});
  auto kept = arrive({.subject = "Hello"});

  model->setRules({rule("Newsletter", {MailRule::Action::archive}), rule("weekly", {MailRule::Action::star})});
  // The three are unread, read and other. The moving and archived ones are not looked at, and
  // "Hello" matches nothing.
  EXPECT_EQ(model->applyRulesToInbox(), 3);
  for (auto row : {unread, read}) EXPECT_EQ(folderOf(row), archive);
  // The star comes from the second rule, after the first has already archived the message: the
  // matches were all found before any action ran.
  EXPECT_TRUE(isStarred(read));
  EXPECT_NE(folderOf(other), otherInbox);
  EXPECT_EQ(folderOf(moving), trash);
  EXPECT_EQ(folderOf(archived), archive);
  EXPECT_EQ(folderOf(kept), inbox);
  EXPECT_EQ(nudges, (std::vector<std::string>{"acct", "other"}));

  nudges.clear();
  // A rule passed in is run alone, in place of the model's rules, so only the "Hello" message
  // counts.
  EXPECT_EQ(model->applyRulesToInbox(rule("Hello", {MailRule::Action::star})), 1);
  EXPECT_TRUE(isStarred(kept));
  EXPECT_EQ(nudges, std::vector<std::string>{"acct"});

  nudges.clear();
  // Without a match no account is touched, and so none is nudged.
  EXPECT_EQ(model->applyRulesToInbox(rule("Nothing here", {MailRule::Action::star})), 0);
  EXPECT_TRUE(nudges.empty());
}

}  // namespace
}  // namespace quillmere
