/*
 * Checks, against a real Dovecot server, that an upload pass leaves the Drafts folder holding what
 * the local store says it should. The tests change drafts through a session's store, run
 * uploadDrafts with that session's context and client, then compare the UIDs and flags in the
 * folder with the draft rows. Two of them step in between an append and its record by replacing
 * the context's setSelectedPath, which uploadDrafts calls with none at that very point. Where the
 * number of commands matters, the session's tap is cleared or counted.
 */
#include "engine/DraftUpload.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "tests/support/Dovecot.h"
#include "tests/support/SessionStandIn.h"
#include "tests/support/TempDir.h"

namespace quillmere {
namespace {

using testing::Dovecot;
using testing::SessionStandIn;
using testing::TestCA;

class DraftUploadTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    TestCA::shared().trust();
    Dovecot::Options options;
    options.users.clear();
    // The tests share one server but sign in as different users, so none of them finds another's
    // messages in its Drafts folder.
    for (const char* name : {"fresh", "changed", "deleted", "idle", "first", "second", "recreated", "sentmeanwhile",
                             "stopnew", "stopchanged", "stopsent"}) {
      options.users.push_back({name, std::string(name) + "-password"});
    }
    server_ = new Dovecot(options);
  }
  static void TearDownTestSuite() { delete server_; }
  static Dovecot* server_;
};
Dovecot* DraftUploadTest::server_ = nullptr;

OutgoingMessage draft(const std::string& accountID, const std::string& subject) {
  OutgoingMessage message;
  message.accountID = accountID;
  message.to = {{"Marian", "marian@castle.example"}};
  message.subject = subject;
  message.text = "Draft text of " + subject;
  return message;
}

// Sent (or discarded) while its first copy was being appended: the draft
// had no copy yet, so its row went at once, and the copy just appended must
// go too, or it would stay in Drafts for good.
TEST_F(DraftUploadTest, ADraftDeletedDuringItsFirstUploadLeavesNoCopy) {
  SessionStandIn session(*server_, "sentmeanwhile");
  auto id = session.store->saveDraft(std::nullopt, draft(session.account.id, "sent meanwhile"));
  auto context = session.context();
  // A copy of the session's own callback, so that the replacement below can still pass each path
  // on to it.
  auto record = context.setSelectedPath;
  bool deleted = false;
  // The append has returned and the copy's UID is not yet recorded.
  context.setSelectedPath = [&](std::optional<std::string> path) {
    // The removal of the fresh copy selects the folder and so calls this again; the flag keeps the
    // deletion to the first call.
    if (!deleted) session.store->deleteDraft(id);
    deleted = true;
    record(std::move(path));
  };

  DraftUpload::uploadDrafts(context, session.client());

  EXPECT_TRUE(deleted);
  // The draft had no recorded copy or Message-ID when the pass read it, so the sweep of older
  // copies is skipped. What empties the folder is the check for a live draft after the upload is
  // recorded.
  EXPECT_TRUE(session.serverFlags("Drafts").empty());
  EXPECT_TRUE(session.store->dirtyDrafts(session.account.id).empty());
}

// The program killed right after the server appended a copy, before the
// store recorded it: of a new draft, of a changed one (its old copy still
// there too), or of one the user then sends after the restart. Once the
// restarted uploader has run, the server holds exactly the one copy the
// draft records, or none for the sent one.
TEST_F(DraftUploadTest, AStopBetweenAnAppendAndItsRecordLeavesOneCopy) {
  struct Case {
    const char* user;
    // True when a first copy is on the server and recorded before the kill, so that the killed
    // upload adds a second one.
    bool uploadedBefore;
    bool sentAfterRestart;
  };
  for (const Case c : {Case{"stopnew", false, false}, Case{"stopchanged", true, false}, Case{"stopsent", true, true}}) {
    SCOPED_TRACE(c.user);
    testing::TempDir dir;
    // The store is a file that outlives the sessions: what the killed process had recorded, the
    // draft's Message-ID above all, is there for the restarted one to read.
    const auto storePath = dir / "mail.sqlite";
    std::int64_t id = 0;
    {
      // This session ends with its block, before the fork, so the child works through a store and
      // a connection it opened itself.
      SessionStandIn session(*server_, c.user, storePath);
      id = session.store->saveDraft(std::nullopt, draft(session.account.id, "first"));
      if (c.uploadedBefore) {
        auto context = session.context();
        DraftUpload::uploadDrafts(context, session.client());
        ASSERT_EQ(session.serverFlags("Drafts").size(), 1u);
      }
      // Makes an uploaded draft dirty again, as uploadDrafts looks only at drafts changed since
      // their last upload.
      session.store->saveDraft(id, draft(session.account.id, "second"));
    }

    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      try {
        SessionStandIn session(*server_, c.user, storePath);
        auto context = session.context();
        // Called with none right after the append has returned.
        context.setSelectedPath = [](std::optional<std::string> path) {
          // SIGKILL cannot be caught, so no handler or destructor runs in the child, as in a real
          // kill. Calls that carry a path are let through, since they do not mark the end of an
          // append.
          if (!path) ::raise(SIGKILL);
        };
        DraftUpload::uploadDrafts(context, session.client());
      } catch (...) {
      }
      ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child whose upload finishes or throws leaves through _exit, which is not a signal, so a
    // kill that did not happen is caught here.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the upload ended before the kill";

    SessionStandIn restarted(*server_, c.user, storePath);
    // Proves that the kill left a stray copy: a new draft has just that one, a changed draft has
    // its old copy as well, which makes 2.
    ASSERT_EQ(restarted.serverFlags("Drafts").size(), c.uploadedBefore ? 2u : 1u);
    if (c.sentAfterRestart) restarted.store->deleteDraft(id);
    auto context = restarted.context();
    // The recorded Message-ID is what finds the stray. For the changed draft the folder goes from
    // 2 copies to 3 with the new append, then the sweep removes all but the new UID. For the sent
    // one the recorded copy goes by its UID and the stray by the search, which leaves 0.
    DraftUpload::uploadDrafts(context, restarted.client());

    auto copies = restarted.serverFlags("Drafts");
    EXPECT_TRUE(restarted.store->dirtyDrafts(restarted.account.id).empty());
    if (c.sentAfterRestart) {
      EXPECT_TRUE(copies.empty());
      continue;
    }
    ASSERT_EQ(copies.size(), 1u);
    // Read straight from the table, as an uploaded draft is no longer among the dirty ones.
    auto recorded = restarted.store->writer().read(
        [&](sql::Connection& db) { return db.int64("SELECT serverUID FROM draft WHERE id = ?", id); });
    // One copy alone is not enough: it has to be the one the row points to, or a later change
    // could not find it by UID.
    EXPECT_EQ(recorded, copies.begin()->first);
  }
}

TEST_F(DraftUploadTest, ANewDraftIsAppendedOnceWithItsLatestSave) {
  SessionStandIn session(*server_, "fresh");
  auto id = session.store->saveDraft(std::nullopt, draft(session.account.id, "one"));
  session.store->saveDraft(id, draft(session.account.id, "two"));
  session.store->saveDraft(id, draft(session.account.id, "three"));
  auto context = session.context();

  DraftUpload::uploadDrafts(context, session.client());

  // Three saves before the first pass make one append, as the pass reads the draft's current state
  // and not its history.
  EXPECT_EQ(session.tap().count("APPEND"), 1);
  auto flags = session.serverFlags("Drafts");
  ASSERT_EQ(flags.size(), 1u);
  auto set = flags.begin()->second;
  // The server sets \Recent by itself, depending on which session sees the message first, so it is
  // left out of the comparison.
  set.erase("\\Recent");
  EXPECT_EQ(set, (std::set<std::string>{"\\Draft", "\\Seen"}));
  EXPECT_TRUE(session.store->dirtyDrafts(session.account.id).empty());
  // The append clears the selected path, and a first upload has no older copy whose removal would
  // select the folder again.
  EXPECT_FALSE(session.selectedPath);
  EXPECT_TRUE(session.fullSyncWanted);
  auto stored = session.store->writer().read([&](sql::Connection& c) {
    return std::make_pair(c.int64("SELECT uploadedRevision FROM draft WHERE id = ?", id),
                          c.int64("SELECT serverUID FROM draft WHERE id = ?", id));
  });
  // The three saves bring the draft to revision 3, and the upload records the revision it sent; a
  // lower number would leave the draft dirty.
  EXPECT_EQ(stored.first, 3);
  EXPECT_EQ(stored.second, flags.begin()->first);
}

TEST_F(DraftUploadTest, AChangedDraftReplacesItsCopyAndADeletedOneRemovesIt) {
  SessionStandIn session(*server_, "changed");
  auto context = session.context();
  auto id = session.store->saveDraft(std::nullopt, draft(session.account.id, "first"));
  DraftUpload::uploadDrafts(context, session.client());
  auto before = session.serverFlags("Drafts");
  ASSERT_EQ(before.size(), 1u);

  session.store->saveDraft(id, draft(session.account.id, "second"));
  DraftUpload::uploadDrafts(context, session.client());
  auto after = session.serverFlags("Drafts");
  ASSERT_EQ(after.size(), 1u);
  // UIDs only grow within a folder, so a higher one shows that the copy left is the new one and
  // not the old.
  EXPECT_GT(after.begin()->first, before.begin()->first);

  session.store->deleteDraft(id);
  DraftUpload::uploadDrafts(context, session.client());
  EXPECT_TRUE(session.serverFlags("Drafts").empty());
  // Unlike a first upload, a removal has to select the folder and leaves it selected.
  EXPECT_EQ(session.selectedPath, "Drafts");
  EXPECT_EQ(session.store->writer().read([](sql::Connection& c) { return c.int64("SELECT COUNT(*) FROM draft"); }), 0);
}

TEST_F(DraftUploadTest, NothingDirtyMeansNoServerWorkAndANeverUploadedDeleteStaysLocal) {
  SessionStandIn session(*server_, "idle");
  auto context = session.context();
  // Drops what the session has sent so far, so that the check at the end sees the two passes
  // alone.
  session.tap().clear();
  DraftUpload::uploadDrafts(context, session.client());
  auto id = session.store->saveDraft(std::nullopt, draft(session.account.id, "gone"));
  session.store->deleteDraft(id);
  // The draft never had a copy or a recorded Message-ID, so there is nothing to ask the server to
  // remove.
  DraftUpload::uploadDrafts(context, session.client());
  EXPECT_TRUE(session.tap().lines().empty());
}

TEST_F(DraftUploadTest, ADraftMovedToAnotherAccountRemovesItsCopyOnlyFromTheOldOne) {
  SessionStandIn first(*server_, "first");
  SessionStandIn second(*server_, "second");
  // One store for both accounts, as in the application.
  second.store = first.store;
  second.store->saveAccount(second.account);
  second.refreshFolders();
  // Takes the same UID in the second account's folder as the draft's copy gets in the first's. A
  // removal sent to the wrong account would therefore hit this message.
  server_->seed("second", "Drafts", {Dovecot::sampleMessage(1, "Someone else's draft")});
  auto firstContext = first.context();
  auto secondContext = second.context();

  auto id = first.store->saveDraft(std::nullopt, draft(first.account.id, "travelling"));
  DraftUpload::uploadDrafts(firstContext, first.client());
  ASSERT_EQ(first.serverFlags("Drafts").size(), 1u);
  ASSERT_EQ(first.serverFlags("Drafts").begin()->first, second.serverFlags("Drafts").begin()->first);  // same UID

  first.store->saveDraft(id, draft(second.account.id, "travelling"));
  // A pass handles its own account only, so both are needed: this one appends the draft to its new
  // account, the next one removes the copy from the old.
  DraftUpload::uploadDrafts(secondContext, second.client());
  DraftUpload::uploadDrafts(firstContext, first.client());

  EXPECT_EQ(second.serverFlags("Drafts").size(), 2u);  // the unrelated draft survives beside ours
  EXPECT_TRUE(first.serverFlags("Drafts").empty());    // the old copy went from the old account
  EXPECT_TRUE(first.store->dirtyDrafts(first.account.id).empty());
  // The one row left is the draft itself; whatever the store kept to have the old copy removed has
  // gone with it.
  EXPECT_EQ(first.store->writer().read([](sql::Connection& c) { return c.int64("SELECT COUNT(*) FROM draft"); }), 1);
}

TEST_F(DraftUploadTest, ARecreatedDraftsFolderKeepsTheMessageThatNowHasTheUID) {
  SessionStandIn session(*server_, "recreated");
  auto context = session.context();
  auto id = session.store->saveDraft(std::nullopt, draft(session.account.id, "old"));
  DraftUpload::uploadDrafts(context, session.client());

  auto other = session.observer();
  other->deleteMailbox("Drafts");
  other->createMailbox("Drafts");
  // The first message in the new folder gets the UID the draft's copy had in the old one, so only
  // the UIDVALIDITY tells the two apart.
  other->append("Drafts", Dovecot::sampleMessage(7, "Unrelated"), {}, std::nullopt);

  session.store->deleteDraft(id);
  DraftUpload::uploadDrafts(context, session.client());

  // The removal by UID stops at the changed UIDVALIDITY, and the search by Message-ID does not
  // match the unrelated message. The draft's row goes all the same, as its copy went with the old
  // folder.
  EXPECT_EQ(session.serverFlags("Drafts").size(), 1u);
  EXPECT_EQ(session.store->writer().read([](sql::Connection& c) { return c.int64("SELECT COUNT(*) FROM draft"); }), 0);
}

TEST_F(DraftUploadTest, WithoutADraftsFolderOneIsRecordedAndCreated) {
  Dovecot::Options options;
  options.users = {{"nodrafts", "nodrafts-password"}};
  // Needs a server of its own, since the shared one is set up with its standard folders.
  options.standardFolders = false;
  Dovecot bare(options);
  SessionStandIn session(bare, "nodrafts");
  session.tap().clear();
  auto context = session.context();
  session.store->saveDraft(std::nullopt, draft(session.account.id, "new"));

  DraftUpload::uploadDrafts(context, session.client());

  // With no folder in the drafts role, the pass records one under the fallback name "Drafts" and
  // has it created before the append.
  EXPECT_EQ(session.tap().count("CREATE"), 1);
  EXPECT_EQ(session.serverFlags("Drafts").size(), 1u);
  auto folders = session.store->folders(session.account.id);
  EXPECT_TRUE(std::any_of(folders.begin(), folders.end(), [](const FolderRecord& folder) {
    return folder.path == "Drafts" && folder.role == FolderRole::drafts;
  }));
}

}  // namespace
}  // namespace quillmere
