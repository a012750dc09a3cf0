// The program killed around Send and Undo (a driver process running the
// model and the real composer against the test Dovecot and SMTP servers,
// killed at a measured moment), then restarted over the same data: one
// message is one draft, locally and on the server, and nothing is lost.
#include <gtest/gtest.h>

#include <chrono>

#include "models/app/AppModel.h"
#include "models/testing/ServerAccountTesting.h"
#include "tests/support/Dovecot.h"
#include "tests/support/SmtpServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QtWait.h"
#include "views/composer/testing/KillTesting.h"

namespace quillmere {
namespace {

using namespace std::chrono_literals;
using testing::Dovecot;
using testing::Kept;
using testing::SmtpServer;

class ComposerKill : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    testing::useTestServers();
    dovecot_ = new Dovecot();
    smtp_ = new SmtpServer(testing::aliceSmtpOptions());
  }
  static void TearDownTestSuite() {
    delete smtp_;
    delete dovecot_;
  }

  void SetUp() override {
    data_ = home_.home() / "data";
    testing::storeAccount(data_, testing::aliceAccount(dovecot_->imapsPort(), smtp_->port()));
  }

  // Restarts the model over the data, waits until the account has settled
  // with the servers, and counts what is kept of the message.
  Kept keptAfterRestart(const std::string& subject) {
    AppModel model(testing::serverModelOptions(data_));
    EXPECT_TRUE(testing::waitUntil([&] { return !model.accounts().empty(); }, 30s));
    imap::ConnectionSettings settings;
    settings.host = Dovecot::kHost;
    settings.port = dovecot_->imapsPort();
    imap::ImapClient observer(settings);
    observer.connect();
    observer.login("alice", testing::kServerPassword);
    Kept kept;
    // Settled, and the server's Drafts folder caught up with the store.
    EXPECT_TRUE(testing::waitUntil(
        [&] {
          if (!testing::isSettled(*model.store(), testing::kServerAccountID)) return false;
          kept = testing::keptBySubject(*model.store(), *smtp_, observer)[subject];
          return kept.serverDrafts == kept.drafts;
        },
        60s))
        << kept;
    return kept;
  }

  testing::ScopedHome home_;
  std::filesystem::path data_;
  static Dovecot* dovecot_;
  static SmtpServer* smtp_;
};
Dovecot* ComposerKill::dovecot_ = nullptr;
SmtpServer* ComposerKill::smtp_ = nullptr;

// Send removed the draft and Undo the outbox item; the reopened composer
// saves only after its 1.5 s pause. Killed before or after that save, the
// message is kept as its one draft, here and on the server.
TEST_F(ComposerKill, AKillSoonAfterUndoKeepsTheMessageAsOneDraft) {
  for (int killAfter : {300, 800, 1200, 2500}) {
    const std::string subject = "Undone, killed after " + std::to_string(killAfter) + " ms";
    SCOPED_TRACE(subject);
    auto run = testing::runKillDriver(data_,
                                      {"compose " + subject, "type two", "wait 2000", "send", "wait 500", "undo",
                                       "kill " + std::to_string(killAfter), "wait 10000"},
                                      4);
    ASSERT_EQ(run.exitStatus, testing::kKilled) << run.errors;
    ASSERT_TRUE(run.printed("undone"));
    EXPECT_EQ(keptAfterRestart(subject), (Kept{0, 0, 1, 1, "one two"}));
  }
}

// However Send, Undo and the automatic saves follow each other, the message
// ends as one draft with its last text, locally and on the server (the
// program killed right after the last save).
TEST_F(ComposerKill, SendUndoAndSavesLeaveOneDraftInAnyOrder) {
  struct Case {
    const char* name;
    std::vector<std::string> steps;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"saved, sent, undone, saved three times",
       {"type two", "wait 2000", "send", "wait 300", "undo", "type three", "wait 2000", "type four", "wait 2000",
        "type five", "wait 2000"},
       "one two three four five"},
      {"sent before any save, undone, saved twice",
       {"type two", "send", "wait 300", "undo", "type three", "wait 2000", "type four", "wait 2000"},
       "one two three four"},
      {"sent and undone twice between saves",
       {"type two", "wait 2000", "send", "wait 300", "undo", "type three", "wait 2000", "send", "wait 300", "undo",
        "type four", "wait 2000"},
       "one two three four"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> script = {std::string("compose ") + c.name};
    script.insert(script.end(), c.steps.begin(), c.steps.end());
    script.insert(script.end(), {"kill 0", "wait 10000"});
    auto run = testing::runKillDriver(data_, script, 4);
    ASSERT_EQ(run.exitStatus, testing::kKilled) << run.errors;
    EXPECT_EQ(keptAfterRestart(c.name), (Kept{0, 0, 1, 1, c.text}));
  }
}

}  // namespace
}  // namespace quillmere
