// Commands on conversations over a seeded store: the rows chosen, toasts,
// Undo, the neighbour selected afterwards, flags, snoozing and reveal.
#include <functional>

#include <gtest/gtest.h>

#include "models/base/DateTexts.h"
#include "models/testing/AppModelFixture.h"
#include "store/Store.h"

namespace quillmere {
namespace {

using testing::AppModelFixture;
using testing::TestMessage;
using testing::waitUntil;

// Runs the model's conversation commands against a seeded store and checks the resulting rows,
// toasts, selection and nudges. SetUp gives one account three inbox conversations, of which a has
// two messages and b alone is read. Rows can be checked straight after a command, but the list
// follows the store with a delay, so tests wait for it before a step that depends on it. Refused
// writes are staged with SQL triggers that abort updates or inserts while reads go on working.
class ActionsTest : public AppModelFixture {
 protected:
  void SetUp() override {
    // The base fixture has to run first: the store, the model and the inbox, archive and trash
    // folders used below come from it.
    AppModelFixture::SetUp();
    junk = testing::addTestFolder(store(), "acct", "Junk", FolderRole::junk);
    for (const auto& folder : store().saveFolders("acct", {{"Work", FolderRole::other}}))
      if (folder.path == "Work") work = folder;
    // List order: a (newest), b, c.
    a1 = message(inbox, "a", {.date = kNow - 600});
    // This message puts a at the top: it is 60 seconds old, against 120 for b and 180 for c,
    // although a1 is 600. Being inserted after a1 it also has the higher row id, so it is the one
    // that starring or unreading a picks.
    a2 = message(inbox, "a", {.date = kNow - 60});
    b1 = message(inbox, "b", {.date = kNow - 120, .seen = true});
    c1 = message(inbox, "c", {.date = kNow - 180});
    // Three conversations, not four messages. A fatal failure here keeps the test body from
    // running on a half-filled list.
    ASSERT_TRUE(reloadAndWait(3));
  }

  // Reads the column from the store, so the answer doesn't depend on the list having caught up
  // with a write.
  bool flag(std::int64_t row, const char* column) { return testing::messageColumn(store(), row, column) == "1"; }
  // Returns a copy of what the list shows now, so isStarred and isUnread can lag behind a write
  // made just before. An unknown key records a failure and gives an empty summary, which lets the
  // test run on.
  ThreadSummary thread(const std::string& key) {
    for (const auto& t : model->threads())
      if (t.threadKey == key) return t;
    ADD_FAILURE() << "no conversation " << key;
    return {};
  }
  // Without a toast this is an empty string, so a comparison fails with a readable message and no
  // empty optional is dereferenced.
  std::string shown() { return model->toast() ? model->toast()->message : ""; }
  // Compares the order as well as the keys, and keeps trying until they match or the wait runs
  // out. The account isn't part of the comparison.
  bool listShows(std::vector<std::string> keys) {
    return waitUntil([&] {
      std::vector<std::string> now;
      for (const auto& t : model->threads()) now.push_back(t.threadKey);
      return now == keys;
    });
  }
  // Every later UPDATE of a message row fails; reads still work.
  void refuseWrites() {
    // RAISE(ABORT) cancels the statement and makes it fail with the text given here. The trigger
    // stays for the rest of the test and covers updates of messages alone; inserts need a trigger
    // of their own.
    store().writer().write([](sql::Connection& c) {
      c.run("CREATE TRIGGER refuse BEFORE UPDATE ON message BEGIN SELECT RAISE(ABORT, 'refused'); END");
    });
  }

  std::int64_t junk = 0;
  FolderRecord work;
  std::int64_t a1 = 0, a2 = 0, b1 = 0, c1 = 0;
};

TEST_F(ActionsTest, MovesToARoleShowTheCallersToastAndUndoPutsRowsBack) {
  struct Case {
    FolderRole role;
    const char* message;
    const char* symbol;
    Tone tone;
  };
  const Case cases[] = {
      {FolderRole::archive, "Archived", "archivebox.fill", Tone::success},
      {FolderRole::trash, "Moved to Trash", "trash.fill", Tone::danger},
      {FolderRole::junk, "Marked as junk", "xmark.bin.fill", Tone::neutral},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // The model is given a role, so the folder expected for it in this account is worked out here.
    std::int64_t target = c.role == FolderRole::archive ? archive : c.role == FolderRole::trash ? trash : junk;
    model->move(thread("a"), c.role, c.message, c.symbol, c.tone);
    EXPECT_EQ(folderOf(a1), target);
    EXPECT_EQ(folderOf(a2), target);
    // b is the control: a move of a must leave the other conversations where they are.
    EXPECT_EQ(folderOf(b1), inbox);
    ASSERT_TRUE(model->toast());
    EXPECT_EQ(model->toast()->message, c.message);
    EXPECT_EQ(model->toast()->symbol, c.symbol);
    EXPECT_EQ(model->toast()->tone, c.tone);
    EXPECT_EQ(model->toast()->actionTitle, "Undo");
    EXPECT_EQ(model->toast()->duration, 6);
    // Waiting on both sides of the Undo keeps the rounds apart: the list must have lost a first,
    // and must have it back before thread("a") is asked for again.
    ASSERT_TRUE(listShows({"b", "c"}));
    model->runToastAction();
    EXPECT_EQ(folderOf(a1), inbox);
    EXPECT_EQ(folderOf(a2), inbox);
    ASSERT_TRUE(listShows({"a", "b", "c"}));
  }

  // Already in the inbox: the selection moves on, nothing else happens.
  model->setSelectedThreadID("acct|a");
  model->move(thread("a"), FolderRole::inbox, "Moved to Inbox", "tray.fill", Tone::accent);
  EXPECT_EQ(model->selectedThreadID(), "acct|b");
  // This holds only because the last Undo also took its toast down; a toast left from the loop
  // would fail here.
  EXPECT_EQ(model->toast(), std::nullopt);
  EXPECT_EQ(folderOf(a1), inbox);
}

TEST_F(ActionsTest, TheNeighbourIsTheNextThenThePreviousThenNone) {
  model->setSelectedThreadID("acct|b");
  model->move(thread("b"), FolderRole::archive, "Archived", "archivebox.fill", Tone::success);
  EXPECT_EQ(model->selectedThreadID(), "acct|c");
  // The neighbour is looked up in the list, so b has to be gone before c is moved. With b still
  // listed, c would hand the selection to b and not to a.
  ASSERT_TRUE(listShows({"a", "c"}));
  model->move(thread("c"), FolderRole::archive, "Archived", "archivebox.fill", Tone::success);
  EXPECT_EQ(model->selectedThreadID(), "acct|a");
  ASSERT_TRUE(listShows({"a"}));
  model->move(thread("a"), FolderRole::archive, "Archived", "archivebox.fill", Tone::success);
  EXPECT_EQ(model->selectedThreadID(), std::nullopt);

  // A conversation that is not the selected one leaves the selection alone.
  ASSERT_TRUE(listShows({}));
  // The toast belongs to the latest move, that of a, so b and c stay archived.
  model->runToastAction();
  ASSERT_TRUE(listShows({"a"}));
  model->setSelectedThreadID("acct|a");
  model->selectNeighbour("acct|b");
  EXPECT_EQ(model->selectedThreadID(), "acct|a");
}

// The keys hand over the model's own open conversation, which selecting the
// neighbour replaces, or ends at the last one: the move still acts on the
// conversation that was open.
TEST_F(ActionsTest, MovingTheOpenConversationItselfMovesThatOne) {
  model->setSelectedThreadID("acct|b");
  // openThread() is dereferenced below, so the test first waits until the conversation has opened
  // and its messages are loaded.
  ASSERT_TRUE(waitUntil([&] { return !model->messages().empty(); }));
  // Clears what came before, so that the last check sees just the three moves.
  nudges.clear();
  model->move(*model->openThread(), FolderRole::archive, "Archived", "archivebox.fill", Tone::success);
  EXPECT_EQ(model->selectedThreadID(), "acct|c");
  EXPECT_EQ(folderOf(b1), archive);
  EXPECT_EQ(folderOf(c1), inbox);
  ASSERT_TRUE(listShows({"a", "c"}));
  model->setSelectedThreadID("acct|a");
  // The list is a, c at this point, so moving a opens c, and c is what the next call hands over.
  model->move(*model->openThread(), FolderRole::archive, "Archived", "archivebox.fill", Tone::success);
  ASSERT_TRUE(listShows({"c"}));
  model->move(*model->openThread(), FolderRole::archive, "Archived", "archivebox.fill", Tone::success);
  EXPECT_EQ(model->selectedThreadID(), std::nullopt);
  EXPECT_EQ(folderOf(c1), archive);
  // One nudge for each move, naming the account. A nudge without an account would be recorded as
  // "*".
  EXPECT_EQ(nudges, (std::vector<std::string>{"acct", "acct", "acct"}));
}

TEST_F(ActionsTest, MoveSelectionStopsAtTheEnds) {
  struct Case {
    std::optional<std::string> from;
    int offset;
    const char* to;
  };
  // The first three cases have no listed selection and land on a whatever the offset. From c,
  // index 2, an offset of 1 gives 3 and is clamped back to 2; from a, -1 is clamped to 0.
  const Case cases[] = {
      {std::nullopt, 5, "acct|a"},   {std::nullopt, -1, "acct|a"}, {"acct|gone", 1, "acct|a"},
      {"acct|a", 1, "acct|b"},       {"acct|c", 1, "acct|c"},      {"acct|a", -1, "acct|a"},
      {"acct|c", -10, "acct|a"},     {"acct|b", 0, "acct|b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from.value_or("none")) + " " + std::to_string(c.offset));
    model->setSelectedThreadID(c.from);
    model->moveSelection(c.offset);
    EXPECT_EQ(model->selectedThreadID(), c.to);
  }
}

TEST_F(ActionsTest, TheRowsACommandTouches) {
  // Gives a a third row, in Work, so the tests below can tell the folder's rows from the inbox
  // rows.
  auto both = message(work.id, "a", {.date = kNow - 900});
  auto elsewhere = message(archive, "d", {.date = kNow - 900});
  // Built by hand, since d has no inbox row and so isn't listed. The account and the key are all
  // the row lookup needs.
  ThreadSummary d{.accountID = "acct", .threadKey = "d"};
  // The order in which the store returns rows isn't part of what is tested.
  auto sorted = [](std::vector<std::int64_t> rows) {
    std::sort(rows.begin(), rows.end());
    return rows;
  };
  // The inbox: its rows; a conversation with none there: all its rows.
  EXPECT_EQ(sorted(model->messageRowIDs(thread("a"))), (std::vector{a1, a2}));
  EXPECT_EQ(model->messageRowIDs(d), std::vector{elsewhere});
  // Starred, snoozed and waiting act on the inbox rows too.
  model->setMailbox(Mailbox::starred);
  // Built by hand again, because a isn't starred and this mailbox needn't list it.
  EXPECT_EQ(sorted(model->messageRowIDs(ThreadSummary{.accountID = "acct", .threadKey = "a"})), (std::vector{a1, a2}));
  // A user folder: its rows first, then the mailbox's role.
  model->setFolder(work);
  EXPECT_EQ(model->messageRowIDs(ThreadSummary{.accountID = "acct", .threadKey = "a"}), std::vector{both});
  // b has no row in Work, so the lookup falls back to the role that goes with Starred, which is
  // still the mailbox, and finds the inbox row.
  EXPECT_EQ(model->messageRowIDs(ThreadSummary{.accountID = "acct", .threadKey = "b"}), std::vector{b1});
  // Gone altogether: nothing, and a move of it shows nothing.
  ThreadSummary gone{.accountID = "acct", .threadKey = "gone"};
  EXPECT_TRUE(model->messageRowIDs(gone).empty());
  // With no rows there is nothing to move, to a role or to a folder, and no success may be claimed
  // for either.
  model->move(gone, FolderRole::archive, "Archived", "archivebox.fill", Tone::success);
  model->move(gone, work);
  EXPECT_EQ(model->toast(), std::nullopt);
}

TEST_F(ActionsTest, MovingIntoAUserFolder) {
  model->move(thread("a"), work);
  EXPECT_EQ(folderOf(a1), work.id);
  EXPECT_EQ(shown(), "Moved to Work");
  EXPECT_EQ(model->toast()->symbol, "folder.fill");
  EXPECT_EQ(model->toast()->tone, Tone::accent);
  model->runToastAction();
  EXPECT_EQ(folderOf(a1), inbox);
  EXPECT_EQ(folderOf(a2), inbox);

  // The selection into the folder: only the folder's account counts.
  testing::addTestAccount(store(), "other", "other@example.com");
  // A second account with an inbox of its own. Its message is 30 seconds old, so o heads the list.
  auto otherInbox = testing::addTestFolder(store(), "other", "INBOX", FolderRole::inbox);
  auto o1 = message(otherInbox, "o", {.accountID = "other", .date = kNow - 30});
  ASSERT_TRUE(listShows({"o", "a", "b", "c"}));
  model->setSelectedIDs({"acct|a", "acct|c", "other|o"});
  // Three are selected, but o isn't in the account that Work belongs to, so two move. The
  // selection is emptied for all three.
  model->moveSelected(work);
  EXPECT_EQ(shown(), "Moved 2 to Work");
  EXPECT_TRUE(model->selectedIDs().empty());
  EXPECT_EQ(folderOf(a1), work.id);
  EXPECT_EQ(folderOf(c1), work.id);
  EXPECT_EQ(folderOf(o1), otherInbox);
  model->runToastAction();
  EXPECT_EQ(folderOf(c1), inbox);

  EXPECT_EQ(model->moveTargets("acct"), std::vector{work});
  model->showFolder(work);
  EXPECT_EQ(model->folder(), work);
  // The folder on show isn't offered as a target, which leaves this account with none; before
  // showFolder the same call returned Work.
  EXPECT_TRUE(model->moveTargets("acct").empty());
  EXPECT_TRUE(model->moveTargets("other").empty());
}

TEST_F(ActionsTest, ArchivingGroupsCountsTheConversationsThatMoved) {
  // No conversations at all must stay silent, with no toast about zero of them.
  model->archiveAll({});
  EXPECT_EQ(model->toast(), std::nullopt);
  auto d = ThreadSummary{.accountID = "acct", .threadKey = "d"};
  message(archive, "d");
  model->archiveAll({d});  // no inbox rows: nothing to undo, no toast
  EXPECT_EQ(model->toast(), std::nullopt);
  // Four are passed and two have inbox rows, so this tells the count of moved conversations from
  // the count asked for.
  model->archiveAll({thread("a"), d, thread("c"), ThreadSummary{.accountID = "acct", .threadKey = "gone"}});
  EXPECT_EQ(shown(), "Archived 2 conversations");  // d was archived already, "gone" has no rows
  EXPECT_EQ(folderOf(a2), archive);
  model->runToastAction();
  EXPECT_EQ(folderOf(a2), inbox);
  EXPECT_EQ(folderOf(c1), inbox);
  ASSERT_TRUE(listShows({"a", "b", "c"}));

  // Archiving what has been read: only b.
  model->archiveRead();
  // A single moved conversation gets the short text without a number.
  EXPECT_EQ(shown(), "Archived");
  EXPECT_EQ(folderOf(b1), archive);
  EXPECT_EQ(folderOf(a1), inbox);
  EXPECT_TRUE(model->selectedIDs().empty());
  // archiveRead goes by the list, so b must have left it; otherwise the second call would still
  // find a read conversation.
  ASSERT_TRUE(listShows({"a", "c"}));
  model->archiveRead();
  EXPECT_EQ(shown(), "There's nothing you've read to archive here.");
  EXPECT_EQ(model->toast()->symbol, "archivebox");
  EXPECT_FALSE(model->hasToastAction());
}

TEST_F(ActionsTest, StarsAndReadState) {
  // Starring flags the newest shown row only; unstarring clears every row.
  auto older = message(archive, "a", {.date = kNow - 30, .flagged = true});
  // The summaries carry hand-set flags, which fixes the direction of each toggle without waiting
  // for the list to catch up.
  ThreadSummary plain{.accountID = "acct", .threadKey = "a", .isUnread = false, .isStarred = false};
  ThreadSummary starred = plain, unread = plain;
  starred.isStarred = true;
  unread.isUnread = true;
  model->toggleStar(plain);
  EXPECT_TRUE(flag(a2, "flagged"));
  EXPECT_FALSE(flag(a1, "flagged"));
  model->toggleStar(starred);
  EXPECT_FALSE(flag(a2, "flagged"));
  // Unstarring reaches the archived row as well, which had its star before the test began.
  EXPECT_FALSE(flag(older, "flagged"));

  // Read: everything; unread: only the newest shown row.
  model->toggleRead(unread);
  EXPECT_TRUE(flag(a1, "seen") && flag(a2, "seen") && flag(older, "seen"));
  // plain counts as read, so this marks it unread, and that touches a2 alone.
  model->toggleRead(plain);
  EXPECT_FALSE(flag(a2, "seen"));
  EXPECT_TRUE(flag(a1, "seen"));
  EXPECT_EQ(model->toast(), std::nullopt);

  model->setSelectedIDs({"acct|a", "acct|b"});
  // Unlike the toggle above, marking a selection unread clears the flag on older and archived rows
  // too.
  model->markSelected(false);
  EXPECT_FALSE(flag(a1, "seen") || flag(older, "seen") || flag(b1, "seen"));
  model->toggleStarSelected();  // not all starred: newest shown row of each
  EXPECT_TRUE(flag(a2, "flagged") && flag(b1, "flagged"));
  EXPECT_FALSE(flag(a1, "flagged"));
  // The next call decides from the summaries in the list. If either still showed as unstarred, it
  // would star again and not unstar.
  ASSERT_TRUE(waitUntil([&] { return thread("a").isStarred && thread("b").isStarred; }));
  model->toggleStarSelected();  // all starred: every row unflagged
  EXPECT_FALSE(flag(a2, "flagged") || flag(b1, "flagged"));
}

TEST_F(ActionsTest, MarkingTheListReadAndItsUndo) {
  model->markAllRead();
  EXPECT_EQ(shown(), "Marked all as read");
  EXPECT_TRUE(flag(a1, "seen") && flag(a2, "seen") && flag(c1, "seen"));
  model->runToastAction();
  // Undo restores the three rows that were unread before.
  EXPECT_FALSE(flag(a1, "seen") || flag(a2, "seen") || flag(c1, "seen"));
  EXPECT_TRUE(flag(b1, "seen"));  // b was read and not collected

  model->markAllRead();
  // markAllRead collects by the list's isUnread, so the list has to show both as read before the
  // second call can find nothing to do.
  ASSERT_TRUE(waitUntil([&] { return !thread("a").isUnread && !thread("c").isUnread; }));
  model->markAllRead();
  EXPECT_EQ(shown(), "Everything here is already read.");
  EXPECT_FALSE(model->hasToastAction());
}

TEST_F(ActionsTest, SnoozingAndItsUndo) {
  model->setSelectedThreadID("acct|a");
  model->snooze(thread("a"), SnoozeOption::laterToday);
  EXPECT_EQ(model->selectedThreadID(), "acct|b");
  // laterToday means three hours after the fixture's present time, that is kNow + 10800 seconds.
  double wake = kNow + 3 * 3600;
  // Both messages of a get the same wake time, since a snooze covers all the rows shown for the
  // conversation.
  EXPECT_EQ(testing::messageColumn(store(), a1, "snoozedUntil"), testing::messageColumn(store(), a2, "snoozedUntil"));
  EXPECT_DOUBLE_EQ(std::stod(testing::messageColumn(store(), a1, "snoozedUntil")), wake);
  // Built with the same formatter and calendar as the toast, so the check doesn't depend on the
  // local time format or zone.
  EXPECT_EQ(shown(), "Snoozed until " + formatDateTime(Date::fromUnix(wake), model->calendar()));
  EXPECT_EQ(model->toast()->symbol, "clock.fill");
  ASSERT_TRUE(listShows({"b", "c"}));
  model->runToastAction();
  // Undo clears the wake time entirely; the helper reports an empty column as the text NULL.
  EXPECT_EQ(testing::messageColumn(store(), a1, "snoozedUntil"), "NULL");
  ASSERT_TRUE(listShows({"a", "b", "c"}));
}

TEST_F(ActionsTest, EveryRefusedWriteShowsItsFailureToast) {
  // Set once for all cases: markSelected and toggleStarSelected leave the selection in place, so
  // both act on a and c.
  model->setSelectedIDs({"acct|a", "acct|c"});
  const ThreadSummary a = thread("a"), b = thread("b");
  refuseWrites();
  store().writer().write([](sql::Connection& c) {
    // Saving a rule inserts a row in another table, which the trigger on message updates doesn't
    // reach.
    c.run("CREATE TRIGGER refuseRules BEFORE INSERT ON rule BEGIN SELECT RAISE(ABORT, 'refused'); END");
  });
  struct Case {
    const char* failure;
    std::function<void()> command;
  };
  const Case cases[] = {
      {"Couldn't move this conversation.",
       [&] { model->move(a, FolderRole::archive, "Archived", "archivebox.fill", Tone::success); }},
      {"Couldn't move this conversation.", [&] { model->move(a, work); }},
      {"Couldn't star this conversation.", [&] { model->toggleStar(a); }},
      {"Couldn't mark this conversation as read.", [&] { model->toggleRead(a); }},
      {"Couldn't mark these conversations as read.", [&] { model->markSelected(true); }},
      {"Couldn't star these conversations.", [&] { model->toggleStarSelected(); }},
      {"Couldn't snooze this conversation.", [&] { model->snooze(b, SnoozeOption::tomorrow); }},
      {"Couldn't mark these conversations as read.", [&] { model->markAllRead(); }},
      {"Couldn't save your rules.", [&] { model->saveRules({MailRule::make("Work", {}, {MailRule::Action::archive})}); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failure);
    // Several cases expect the same text, so a toast left from the case before could pass for this
    // one.
    model->dismissToast();
    c.command();
    EXPECT_EQ(shown(), c.failure);
    ASSERT_TRUE(model->toast());
    EXPECT_EQ(model->toast()->tone, Tone::danger);
    EXPECT_EQ(model->toast()->symbol, "exclamationmark.triangle.fill");
    EXPECT_FALSE(model->hasToastAction());  // no Undo for what never happened
  }
  EXPECT_EQ(folderOf(a1), inbox);
  EXPECT_FALSE(flag(a1, "seen") || flag(a1, "flagged"));
  EXPECT_EQ(model->rules().size(), 1u);  // kept for the next save that works
}

// With the database refusing writes (a trigger, as a full disk would), every
// action on conversations says so once, with the failure toast, and logs
// the reason beside it; nothing claims a move that never happened.
TEST_F(ActionsTest, ARefusedWriteShowsItsFailureOnceAndLogsWhy) {
  model->setSelectedThreadID("acct|a");
  // The reminder in the first case goes on the latest message of the open conversation, so both
  // messages must be loaded by then.
  ASSERT_TRUE(waitUntil([&] { return model->messages().size() == 2; }));
  // Copied now, because the cases move the selection and must not depend on which conversation is
  // open.
  const ThreadSummary a = thread("a"), b = thread("b");
  auto account = model->account("acct");
  ASSERT_TRUE(account);
  // Changed on a copy. The model's own account should still have its old signature once the save
  // is refused.
  account->signature = "Best, Me";
  // Messages and accounts exist already, so their changes arrive as updates. Pins and reminders
  // are new rows, hence the insert triggers further down.
  for (const char* table : {"message", "account"}) {
    store().writer().write([&](sql::Connection& c) {
      c.run("CREATE TRIGGER refuse_" + std::string(table) + " BEFORE UPDATE ON " + table +
            " BEGIN SELECT RAISE(ABORT, 'refused'); END");
    });
  }
  for (const char* table : {"pin", "followup"}) {
    store().writer().write([&](sql::Connection& c) {
      c.run("CREATE TRIGGER refuse_" + std::string(table) + " BEFORE INSERT ON " + table +
            " BEGIN SELECT RAISE(ABORT, 'refused'); END");
    });
  }
  struct Case {
    const char* name;
    std::function<void()> command;
    std::string failure;
  };
  const Case cases[] = {
      // First, while a is open: a reminder goes on its latest message.
      {"follow-up", [&] { model->setFollowUp(a, FollowUpOption::oneDay); },
       "Couldn't set a reminder on this conversation."},
      {"single", [&] { model->move(a, FolderRole::archive, "Archived", "archivebox.fill", Tone::success); },
       "Couldn't move this conversation."},
      {"bulk",
       [&] {
         model->setSelectedIDs({"acct|a", "acct|b"});
         model->moveSelected(FolderRole::archive, "Archived ", "archivebox.fill");
       },
       "Couldn't move these conversations."},
      {"bulk to a folder",
       [&] {
         // Selected afresh, because a bulk move empties the selection even when it fails.
         model->setSelectedIDs({"acct|a", "acct|b"});
         model->moveSelected(work);
       },
       "Couldn't move these conversations."},
      {"archive sender",
       [&] { model->archiveSender({.accountID = "acct", .name = "Someone", .email = "someone@example.com"}); },
       "Couldn't archive the mail from Someone."},
      {"archive all", [&] { model->archiveAll({a, b}); }, "Couldn't archive these conversations."},
      {"notification archive", [&] { model->archive("acct", "a"); }, "Couldn't archive this conversation."},
      {"account save", [&] { model->saveAccount(*account); },
       "Couldn't save the changes to this account."},
      {"pin", [&] { model->togglePin(b); }, "Couldn't pin this conversation."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    model->dismissToast();
    std::vector<std::string> seen;
    // Records the toasts as they appear and not just the last one, so a success shown briefly
    // before the failure would be caught as well.
    QObject::connect(model.get(), &AppModel::toastChanged, model.get(), [&] {
      if (model->toast()) seen.push_back(model->toast()->message);
    });
    ::testing::internal::CaptureStderr();
    c.command();
    // The leading :: picks GoogleTest's namespace, as plain testing means the project's own here.
    const std::string log = ::testing::internal::GetCapturedStderr();
    // The connected lambda refers to this round's `seen`, so it must be disconnected before that
    // vector goes out of scope.
    QObject::disconnect(model.get(), &AppModel::toastChanged, model.get(), nullptr);
    EXPECT_EQ(seen, std::vector<std::string>{c.failure});  // once, and nothing else
    ASSERT_TRUE(model->toast());
    EXPECT_EQ(model->toast()->tone, Tone::danger);
    EXPECT_FALSE(model->hasToastAction());  // nothing moved, nothing to undo
    // The word comes from the trigger itself, so finding it shows that the database's reason
    // reached the log.
    EXPECT_NE(log.find("refused"), std::string::npos) << log;
  }
  for (auto row : {a1, a2, b1}) EXPECT_EQ(folderOf(row), inbox);
  // The refused save must not have changed the account the model holds either.
  EXPECT_EQ(model->account("acct")->signature, "");
  EXPECT_TRUE(model->followUps().empty());
  EXPECT_TRUE(model->pinnedIDs().empty());
}

// One conversation the database refuses leaves the others moved: the
// failure toast says so once, and its Undo takes back exactly what moved.
TEST_F(ActionsTest, APartlyRefusedBatchUndoesWhatMoved) {
  store().writer().write([&](sql::Connection& c) {
    // The WHEN clause limits the refusal to rows of b, so a and c go through in the same command.
    c.run("CREATE TRIGGER refuse_b BEFORE UPDATE ON message WHEN OLD.threadKey = 'b' "
          "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  });
  model->setSelectedIDs({"acct|a", "acct|b", "acct|c"});
  model->moveSelected(FolderRole::archive, "Archived ", "archivebox.fill");
  // One refused conversation is enough for the failure text, even though two of the three moved.
  EXPECT_EQ(shown(), "Couldn't move these conversations.");
  EXPECT_TRUE(model->selectedIDs().empty());
  for (auto row : {a1, a2, c1}) EXPECT_EQ(folderOf(row), archive);
  EXPECT_EQ(folderOf(b1), inbox);
  ASSERT_TRUE(model->hasToastAction());
  model->runToastAction();
  // b1 is checked along with the others: it never left the inbox, and Undo must not disturb it.
  for (auto row : {a1, a2, b1, c1}) EXPECT_EQ(folderOf(row), inbox);
}

// The toasts count what really moved: one conversation already archived
// is not "archived" again, and the assistant's card marks it all the same.
TEST_F(ActionsTest, ToastsCountWhatMoved) {
  // Copied while both are listed; b leaves the inbox with the next line.
  const ThreadSummary a = thread("a"), b = thread("b");
  model->move(b, FolderRole::archive, "Archived", "archivebox.fill", Tone::success);
  model->dismissToast();
  nudges.clear();
  // b has no inbox rows left, which is neither a move nor a failure, so the returned set is empty
  // and the toast counts one.
  EXPECT_TRUE(model->archiveAll({a, b}).empty());
  EXPECT_EQ(shown(), "Archived");
  // archiveAll gives no account for its nudge, which the fixture records as "*", and it sends one
  // for the whole group.
  EXPECT_EQ(nudges, std::vector<std::string>{"*"});
  model->runToastAction();
  EXPECT_EQ(folderOf(a1), inbox);
  EXPECT_EQ(folderOf(b1), archive);  // the earlier archive is not taken back

  message(work.id, "w");
  // Two conversations remain in the inbox, a and c: b is archived and w lives in Work.
  ASSERT_TRUE(reloadAndWait(2));
  model->setSelectedIDs({"acct|a", "acct|c"});
  model->moveSelected(work);
  EXPECT_EQ(shown(), "Moved 2 to Work");
  // Taken down so that the last check can prove the final move showed nothing.
  model->dismissToast();
  model->setFolder(work);
  // Work now holds w and the two just moved. The selection is resolved against the list, so the
  // wait must come first.
  ASSERT_TRUE(waitUntil([&] { return model->threads().size() == 3; }));
  model->setSelectedIDs({"acct|a", "acct|w"});
  model->moveSelected(work);  // both are there already
  EXPECT_EQ(model->toast(), std::nullopt);
}

TEST_F(ActionsTest, NotificationCommandsAndOpen) {
  // An archived message puts a in two folders, so the notification commands don't work on inbox
  // rows alone.
  message(archive, "a", {.date = kNow - 30});
  model->markRead("acct", "a");
  EXPECT_TRUE(flag(a1, "seen") && flag(a2, "seen"));
  model->archive("acct", "a");
  EXPECT_EQ(folderOf(a1), archive);
  // Archiving from a notification is silent when it works.
  EXPECT_EQ(model->toast(), std::nullopt);

  // Mailbox, search and assistant are all set to something open has to put back.
  model->setMailbox(Mailbox::sent);
  model->setSearchText("x");
  model->setShowsAssistant(true);
  // q has no rows in the store, so it can never be listed, and opening it has to work from the
  // summary alone.
  model->open(ThreadSummary{.accountID = "acct", .threadKey = "q"});
  EXPECT_EQ(model->mailbox(), Mailbox::inbox);
  EXPECT_EQ(model->searchText(), "");
  EXPECT_FALSE(model->showsAssistant());
  EXPECT_EQ(model->selectedThreadID(), "acct|q");
  ASSERT_TRUE(model->openThread());  // from outside the list, through focusedThread
  EXPECT_EQ(model->openThread()->threadKey, "q");
}

TEST_F(ActionsTest, RevealSelectsOnceTheConversationArrives) {
  model->finishAddingAccount();
  // Starts away from the inbox and in triage, so the checks after reveal can see both being reset.
  model->setMailbox(Mailbox::archive);
  model->setIsTriaging(true);
  model->reveal("acct", "late");
  EXPECT_EQ(model->mailbox(), Mailbox::inbox);
  EXPECT_EQ(model->inboxSplit(), InboxSplit::all);
  EXPECT_EQ(model->searchText(), "");
  EXPECT_FALSE(model->isTriaging());
  // The view is reset at once, but nothing is selected while the conversation is missing from the
  // list.
  EXPECT_EQ(model->selectedThreadID(), std::nullopt);
  // Arrives while reveal is still waiting; it has to be listed within the five seconds for this to
  // test the arrival and not the timeout.
  message(inbox, "late", {.date = kNow - 10});
  ASSERT_TRUE(waitUntil([&] { return model->selectedThreadID() == "acct|late"; }));
  EXPECT_EQ(model->openThread()->threadKey, "late");
}

}  // namespace
}  // namespace quillmere
