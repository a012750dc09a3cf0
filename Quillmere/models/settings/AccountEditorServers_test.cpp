// The account editor against the test Dovecot and SMTP servers: checks,
// saving the servers or a new password with the session restarting on
// them, and removal, which never touches the server's mail.
#include <gtest/gtest.h>

#include "models/base/Background.h"
#include "models/settings/AccountsSettingsModel.h"
#include "models/testing/ServerAccountTesting.h"
#include "net/imap/ImapClient.h"
#include "platform/Keychain.h"
#include "store/Store.h"
#include "tests/support/Dovecot.h"
#include "tests/support/ImapTap.h"
#include "tests/support/Loopback.h"
#include "tests/support/SmtpServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QtWait.h"

namespace quillmere {
namespace {

using namespace std::chrono_literals;
using testing::Dovecot;
using testing::SmtpServer;
using testing::waitUntil;

// Runs the editor over real connections. SetUp only builds the servers; each test then calls
// start() with the password and SMTP port its case needs, drives the pane's editor, and reads
// results back from the model, the keyring and the database file.
class AccountEditorServers : public ::testing::Test {
 protected:
  static constexpr const char* kAccount = testing::kServerAccountID;

  static void SetUpTestSuite() { testing::useTestServers(); }

  // A server of its own for each test: Dovecot slows down sign-ins after a
  // refused one.
  void SetUp() override {
    server = std::make_unique<Dovecot>();
    server->seed("alice", "INBOX", {Dovecot::sampleMessage(1), Dovecot::sampleMessage(2)});
    tap = std::make_unique<testing::ImapTap>(server->imapPort());
    smtp = std::make_unique<SmtpServer>(testing::aliceSmtpOptions());
  }

  // The pane goes first because it and its editor hold pointers to the model. Background work is
  // waited for while the servers and the temporary home still exist, as they are destroyed only
  // with the fixture.
  void TearDown() override {
    pane.reset();
    model.reset();
    EXPECT_TRUE(Background::waitUntilIdle(30s));
  }

  // The model over an account of the servers, reached through the tap (so
  // that sign-ins can be counted) with `secret` in the keyring, and the
  // pane shown with its editor.
  void start(const std::string& secret, int smtpPort) {
    // The account has to be stored before the model loads its accounts, and its IMAP port is the
    // tap's, not the server's.
    testing::storeAccount(home.home() / "data", testing::aliceAccount(tap->port(), smtpPort, ConnectionSecurity::plain),
                          secret);
    model = std::make_unique<AppModel>(testing::serverModelOptions(home.home() / "data"));
    ASSERT_NE(model->engine(), nullptr);
    model->reload(false);
    // The pane picks its first account from the list it finds on appearing, so an empty list would
    // leave it without an editor. These assertions leave only this function, which is why callers
    // wrap it in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(waitUntil([&] { return !model->accounts().empty(); }, 30s));
    pane = std::make_unique<AccountsSettingsModel>();
    pane->setApp(model.get());
    pane->appeared();
    ASSERT_NE(pane->editor(), nullptr);
  }

  // Looked up on each call, as the pane may replace its editor. Not to be called once the account
  // is removed, when the pane has none.
  AccountEditorModel& editor() { return *pane->editor(); }
  bool finished() { return waitUntil([&] { return !editor().isChecking(); }, 120s); }
  // Empty until there is a status for the account; an empty value equals no kind, so the waits
  // below simply go on.
  std::optional<SyncStatus::Kind> status() {
    auto found = model->statuses().find(kAccount);
    if (found == model->statuses().end()) return std::nullopt;
    return found->second.kind();
  }
  // Opens the database file anew, so it gives what was written rather than what the model holds;
  // at(0) throws when there is no account.
  Account stored() { return Store(home.home() / "data" / "mail.sqlite").accounts().at(0); }

  testing::ScopedHome home;
  std::unique_ptr<Dovecot> server;
  std::unique_ptr<testing::ImapTap> tap;
  std::unique_ptr<SmtpServer> smtp;
  std::unique_ptr<AppModel> model;
  std::unique_ptr<AccountsSettingsModel> pane;
};

TEST_F(AccountEditorServers, UnreachableServersThenAChangedSMTPPortSavedAndReconnected) {
  // Only sending is broken at first: IMAP goes through the working tap, so the account still
  // reaches idle.
  const int closed = testing::unusedLoopbackPort();
  ASSERT_NO_FATAL_FAILURE(start("alice-password", closed));
  ASSERT_TRUE(waitUntil([&] { return status() == SyncStatus::Kind::idle; }, 60s));

  // Each refused before anything is stored, whatever was typed.
  struct Case {
    const char* host;
    const char* port;
    const char* text;
  };
  const Case cases[] = {
      {Dovecot::kHost, nullptr, "Couldn't reach localhost."},
      {"local host", nullptr, "Couldn't reach local host."},
      {Dovecot::kHost, "-5", "Couldn't reach localhost."},
  };
  for (const auto& c : cases) {
    editor().setImapHost(QString::fromLatin1(c.host));
    // A null port stands for the closed one, so the first two cases differ only in the host; the
    // third has a good host but a negative port.
    editor().setImapPortText(c.port ? QString::fromLatin1(c.port) : QString::number(closed));
    editor().checkConnection();
    ASSERT_TRUE(finished());
    EXPECT_EQ(editor().check(), AccountEditorModel::CheckState::failed(c.text)) << c.host << " " << c.port;
  }
  editor().setImapPortText(QString::number(tap->port()));
  // Reading works, the stored SMTP port does not.
  editor().checkConnection();
  ASSERT_TRUE(finished());
  EXPECT_EQ(editor().check().kind, AccountEditorModel::CheckState::Kind::failed);
  EXPECT_TRUE(editor().checkText().startsWith("Reading works, sending failed: ")) << editor().checkText().toStdString();
  EXPECT_FALSE(editor().canSaveServers());

  editor().setSmtpPortText(QString::number(smtp->port()));
  // A corrected port is enough to offer saving again, without another checkConnection() first.
  ASSERT_TRUE(editor().canSaveServers());
  // Taken before saving, so the wait below counts only new sign-ins: from 1, say, it waits for 3.
  const int loginsBefore = tap->count("LOGIN");
  editor().saveAndReconnect();
  ASSERT_TRUE(finished());
  EXPECT_EQ(editor().check(), AccountEditorModel::CheckState::ok("Connected and saved"));
  EXPECT_EQ(stored().smtpPort, smtp->port());
  EXPECT_EQ(stored().imapPort, tap->port());
  // The test signed in once; the restarted session signs in again.
  EXPECT_TRUE(waitUntil([&] { return tap->count("LOGIN") >= loginsBefore + 2; }, 60s));
  // The saved account comes back through the model to the pane, which hands it to the editor as
  // its new original; that may come after the check ends, hence the wait.
  EXPECT_TRUE(waitUntil([&] { return !editor().serversChanged(); }, 30s));
  EXPECT_FALSE(editor().canSaveServers());
}

TEST_F(AccountEditorServers, ANewPasswordReplacesTheKeyringItemOnlyWhenTheServerTakesIt) {
  ASSERT_NO_FATAL_FAILURE(start("stale-password", smtp->port()));
  ASSERT_TRUE(waitUntil([&] { return status() == SyncStatus::Kind::authFailed; }, 60s));
  EXPECT_TRUE(pane->rows().at(0).toMap()["needsAttention"].toBool());
  EXPECT_TRUE(editor().statusIsProblem());

  editor().setShowsPassword(true);
  editor().setNewPassword("still-wrong");
  editor().checkAndSave();
  ASSERT_TRUE(finished());
  EXPECT_EQ(editor().check(), AccountEditorModel::CheckState::failed("The server didn't accept the password."));
  // A refused password must leave the keyring item, and what was typed, as they were.
  EXPECT_EQ(Keychain::password(kAccount), "stale-password");
  EXPECT_TRUE(editor().showsPassword());
  EXPECT_EQ(editor().newPassword(), "still-wrong");

  editor().setNewPassword("alice-password");
  editor().checkAndSave();
  ASSERT_TRUE(finished());
  EXPECT_EQ(editor().check(), AccountEditorModel::CheckState::ok("Connected and saved"));
  EXPECT_EQ(Keychain::password(kAccount), "alice-password");
  EXPECT_FALSE(editor().showsPassword());
  EXPECT_EQ(editor().newPassword(), "");
  // The session starts again on the new password and syncs.
  EXPECT_TRUE(waitUntil([&] { return status() == SyncStatus::Kind::idle; }, 90s));
  EXPECT_FALSE(pane->rows().at(0).toMap()["needsAttention"].toBool());
  EXPECT_EQ(editor().statusText(), "Connected");
}

TEST_F(AccountEditorServers, RemovalDeletesTheLocalCopyAndKeepsTheServersMail) {
  ASSERT_NO_FATAL_FAILURE(start("alice-password", smtp->port()));
  model->setInboxSplit(InboxSplit::all);
  // Both messages have to arrive first, or the empty message table checked later would prove
  // nothing.
  ASSERT_TRUE(waitUntil([&] { return model->threads().size() == 2; }, 60s));
  model->setAccountFilter(std::string(kAccount));

  editor().setConfirmsRemoval(true);
  editor().removeAccount();
  EXPECT_FALSE(editor().confirmsRemoval());
  ASSERT_TRUE(waitUntil([&] { return model->accounts().empty() && !model->accountFilter(); }, 60s));
  EXPECT_EQ(pane->editor(), nullptr);
  EXPECT_EQ(pane->selection(), "");
  EXPECT_EQ(Keychain::password(kAccount), std::nullopt);
  Store store(home.home() / "data" / "mail.sqlite");
  EXPECT_TRUE(store.accounts().empty());
  EXPECT_EQ(store.writer().read([](sql::Connection& c) { return c.int64("SELECT COUNT(*) FROM message"); }), 0);

  // A separate client on the server's own port, past the tap, asks what is left; EXAMINE opens the
  // mailbox read-only, so looking changes nothing.
  imap::ConnectionSettings settings;
  settings.host = Dovecot::kHost;
  settings.port = server->imapsPort();
  imap::ImapClient other(settings);
  other.connect();
  other.login("alice", "alice-password");
  EXPECT_EQ(other.examine("INBOX").messageCount, 2u);
}

}  // namespace
}  // namespace quillmere
