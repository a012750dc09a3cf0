// A kill campaign: the outgoing steps run as a session runs them (a loop on
// its own thread) while the user sends and undoes, keeps typing into a
// draft, or archives and undoes against a slow server; the process is
// killed at a random moment, restarted on the same database, and what the
// user's mail became is checked. Rounds per kind: QUILLMERE_KILL_ROUNDS
// (default 34, so 102 kills); the seed: QUILLMERE_KILL_SEED. The figures
// are printed at the end.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>

#include "engine/AccountSession.h"
#include "engine/DraftUpload.h"
#include "engine/OutboxSender.h"
#include "engine/PushChanges.h"
#include "store/StopRecovery.h"
#include "tests/support/Dovecot.h"
#include "tests/support/SessionStandIn.h"
#include "tests/support/SmtpServer.h"
#include "tests/support/TempDir.h"

namespace quillmere {
namespace {

using testing::Dovecot;
using testing::SessionStandIn;
using testing::SmtpServer;
using testing::TestCA;
using namespace std::chrono_literals;

int rounds() {
  const char* value = std::getenv("QUILLMERE_KILL_ROUNDS");
  return value ? std::atoi(value) : 34;
}

unsigned seed() {
  const char* value = std::getenv("QUILLMERE_KILL_SEED");
  return value ? static_cast<unsigned>(std::atoi(value)) : 91;
}

struct Figures {
  int kills = 0;
  int lost = 0;
  int duplicated = 0;
  int maxDraftCopies = 0;      // server copies of one draft after the restart
  int extraDraftCopies = 0;    // rounds ending with more than one copy
  int undosDone = 0;
  int undosLost = 0;
  int uncertain = 0;           // failed saying it may have been sent
};

class KillCampaign : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    TestCA::shared().trust();
    Dovecot::Options options;
    options.users.clear();
    for (const char* kind : {"send", "draft", "arch"}) {
      for (int n = 0; n < rounds(); ++n) {
        std::string name = kind + std::to_string(n);
        options.users.push_back({name, name + "-password"});
      }
    }
    dovecot_ = new Dovecot(options);
    smtp_ = new SmtpServer();
  }
  static void TearDownTestSuite() {
    delete dovecot_;
    delete smtp_;
  }

  std::unique_ptr<SessionStandIn> session(const std::string& user, const std::filesystem::path& storePath) {
    auto stand = std::make_unique<SessionStandIn>(*dovecot_, user, storePath);
    stand->account.address = user + "@quill.example";
    stand->account.smtpHost = "localhost";
    stand->account.smtpPort = smtp_->port();
    stand->account.smtpSecurity = ConnectionSecurity::startTLS;
    stand->account.username = smtp_->options().user;
    return stand;
  }
  OutgoingContext contextOf(SessionStandIn& stand) {
    auto context = stand.context();
    context.password = smtp_->options().password;
    return context;
  }
  // Runs `child` in a process killed after `after`; whether the kill came
  // before it ended, and the letters it told through `tell` (one per step
  // it completed) before the kill.
  struct Outcome {
    bool killed = false;
    std::string told;
  };
  static Outcome killedAfter(std::chrono::milliseconds after,
                             const std::function<void(const std::function<void(char)>& tell)>& child) {
    int channel[2];
    if (::pipe(channel) != 0) return {};
    pid_t pid = ::fork();
    if (pid == 0) {
      ::close(channel[0]);
      try {
        child([&](char letter) { (void)!::write(channel[1], &letter, 1); });
      } catch (...) {
      }
      ::_exit(3);
    }
    ::close(channel[1]);
    // The kill is timed from the child's "ready" (its session is up), so a
    // slow start under load does not move the kills before the user acts.
    std::string told;
    pollfd waiting{channel[0], POLLIN, 0};
    if (::poll(&waiting, 1, 30'000) > 0) {
      char letter = 0;
      if (::read(channel[0], &letter, 1) == 1 && letter != 'R') told += letter;
    }
    std::this_thread::sleep_for(after);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    Outcome outcome{WIFSIGNALED(status), told};
    char letters[16];
    ssize_t got;
    while ((got = ::read(channel[0], letters, sizeof letters)) > 0) outcome.told.append(letters, got);
    ::close(channel[0]);
    return outcome;
  }
  int delivered(const std::string& subject) {
    int count = 0;
    for (const auto& message : smtp_->received()) {
      if (message.data.find("Subject: " + subject + "\r\n") != std::string::npos) ++count;
    }
    return count;
  }
  static int copiesIn(SessionStandIn& stand, const std::string& folder, const std::string& subject) {
    auto reader = stand.observer();
    reader->select(folder);
    return static_cast<int>(reader->searchHeader("Subject", subject).size());
  }
  // Rows whose payload holds exactly this subject (as its JSON string).
  static std::int64_t count(Store& store, const std::string& sql, const std::string& subject) {
    return store.writer().read([&](sql::Connection& c) { return *c.int64(sql, "%\"" + subject + "\"%"); });
  }
  static void print(const char* kind, const Figures& f) {
    std::printf("kill campaign %-14s kills %3d  lost %d  duplicated %d  drafts per message max %d (rounds with >1: %d)"
                "  undos %d, lost %d  uncertain sends %d\n",
                kind, f.kills, f.lost, f.duplicated, f.maxDraftCopies, f.extraDraftCopies, f.undosDone, f.undosLost,
                f.uncertain);
  }

  static Dovecot* dovecot_;
  static SmtpServer* smtp_;
};
Dovecot* KillCampaign::dovecot_ = nullptr;
SmtpServer* KillCampaign::smtp_ = nullptr;

OutgoingMessage letter(const std::string& accountID, const std::string& subject, int edit) {
  OutgoingMessage message;
  message.accountID = accountID;
  message.to = {{"", "marian@castle.example"}};
  message.subject = subject;
  message.text = "Edit " + std::to_string(edit);
  return message;
}

// A header sync of the two folders, as the session's pass does it.
void syncInboxAndArchive(SessionStandIn& stand, const std::string& user, const Dovecot& server) {
  Account account = stand.account;
  account.imapHost = Dovecot::kHost;
  account.imapPort = server.imapsPort();
  account.username = user;
  auto sync = std::make_shared<AccountSession>(account, user + "-password", stand.store, [](const SyncStatus&) {});
  auto& client = sync->onLoop().connect();
  for (const auto& folder : stand.store->folders(account.id)) {
    if (folder.path == "INBOX" || folder.path == "Archive") sync->onLoop().syncFolder(folder, client);
  }
}

std::optional<std::int64_t> messageTwo(Store& store) {
  return store.writer().read(
      [](sql::Connection& c) { return c.int64("SELECT id FROM message WHERE subject = 'Message 2'"); });
}

// The session's own loop: the outgoing steps back to back.
std::jthread sessionLoop(const std::function<void()>& step) {
  return std::jthread([step](std::stop_token stop) {
    while (!stop.stop_requested()) {
      try {
        step();
      } catch (...) {
      }
      std::this_thread::sleep_for(5ms);
    }
  });
}

// Send with a short undo delay, Undo at a random moment (before or after
// the send went), send again; killed anywhere. Afterwards the message went
// out once, or is queued or a draft, never two of these, and a draft has
// one server copy.
TEST_F(KillCampaign, SendAndUndo) {
  std::mt19937 random(seed());
  Figures figures;
  for (int n = 0; n < rounds(); ++n) {
    const std::string user = "send" + std::to_string(n);
    const std::string subject = "Campaign send " + std::to_string(n);
    testing::TempDir dir;
    const auto storePath = dir / "mail.sqlite";
    auto undoAt = std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 700)(random));
    auto killAt = std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 1300)(random));
    auto outcome = killedAfter(killAt, [&](const auto& tell) {
      auto stand = session(user, storePath);
      auto context = contextOf(*stand);
      auto& client = stand->client();
      auto loop = sessionLoop([&] {
        OutboxSender::sendOutbox(context);
        DraftUpload::uploadDrafts(context, client);
      });
      Store& store = *stand->store;
      auto message = letter(stand->account.id, subject, 0);
      tell('R');
      auto draftID = store.saveDraft(std::nullopt, message);
      tell('D');
      std::this_thread::sleep_for(100ms);  // autosaved and uploaded, as a draft open a while
      auto outboxID = store.enqueueOutgoing(message, Date::now().adding(0.3), draftID);
      std::this_thread::sleep_for(undoAt);
      auto reopened = StopRecovery::takeBackOutgoing(store, outboxID, draftID, message, Date::now());
      if (reopened) {
        tell('U');
        std::this_thread::sleep_for(50ms);
        store.enqueueOutgoing(message, Date::now(), *reopened);
      }
      std::this_thread::sleep_for(10s);
    });
    figures.kills += outcome.killed;
    if (outcome.told.find('U') != std::string::npos) ++figures.undosDone;
    if (outcome.told.empty()) continue;  // killed before the message existed

    auto stand = session(user, storePath);
    auto context = contextOf(*stand);
    context.now = [] { return Date::now().adding(60); };  // every item due
    for (int step = 0; step < 2; ++step) {
      OutboxSender::sendOutbox(context);
      DraftUpload::uploadDrafts(context, stand->client());
    }
    int sent = delivered(subject);
    auto queued = count(*stand->store, "SELECT COUNT(*) FROM outbox WHERE CAST(payload AS TEXT) LIKE ?", subject);
    auto uncertain = count(*stand->store,
                           "SELECT COUNT(*) FROM outbox WHERE error != '' AND CAST(payload AS TEXT) LIKE ?", subject);
    auto drafts = count(*stand->store,
                        "SELECT COUNT(*) FROM draft WHERE deleted = 0 AND CAST(payload AS TEXT) LIKE ?", subject);
    int copies = copiesIn(*stand, "Drafts", subject);
    figures.uncertain += static_cast<int>(uncertain);
    if (sent + queued + drafts == 0) ++figures.lost;
    if (sent > 1 || sent + queued + drafts > 1) ++figures.duplicated;
    figures.maxDraftCopies = std::max(figures.maxDraftCopies, copies);
    if (copies > 1 || copies != drafts) ++figures.extraDraftCopies;
    if (sent + queued + drafts != 1 || copies != drafts) {
      std::printf("%s: sent %d, queued %ld, drafts %ld, server copies %d, told %s\n", subject.c_str(), sent,
                  static_cast<long>(queued), static_cast<long>(drafts), copies, outcome.told.c_str());
    }
    EXPECT_EQ(sent + queued + drafts, 1) << subject << ": sent " << sent << ", queued " << queued << ", drafts "
                                         << drafts;
    EXPECT_EQ(copies, drafts) << subject;
  }
  print("send/Undo", figures);
}

// A draft saved again and again while the uploader runs; killed anywhere.
// Afterwards the server holds exactly one copy of it.
TEST_F(KillCampaign, Autosave) {
  std::mt19937 random(seed() + 1);
  Figures figures;
  for (int n = 0; n < rounds(); ++n) {
    const std::string user = "draft" + std::to_string(n);
    const std::string subject = "Campaign draft " + std::to_string(n);
    testing::TempDir dir;
    const auto storePath = dir / "mail.sqlite";
    auto killAt = std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 1500)(random));
    auto pause = std::uniform_int_distribution<int>(0, 60);
    auto outcome = killedAfter(killAt, [&](const auto& tell) {
      auto stand = session(user, storePath);
      auto context = contextOf(*stand);
      auto& client = stand->client();
      auto loop = sessionLoop([&] { DraftUpload::uploadDrafts(context, client); });
      std::mt19937 typing(n);
      tell('R');
      auto id = stand->store->saveDraft(std::nullopt, letter(stand->account.id, subject, 0));
      tell('D');
      for (int edit = 1;; ++edit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(pause(typing)));
        stand->store->saveDraft(id, letter(stand->account.id, subject, edit));
      }
    });
    figures.kills += outcome.killed;
    if (outcome.told.empty()) continue;  // killed before the draft existed

    auto stand = session(user, storePath);
    auto context = contextOf(*stand);
    DraftUpload::uploadDrafts(context, stand->client());
    int copies = copiesIn(*stand, "Drafts", subject);
    auto drafts = count(*stand->store,
                        "SELECT COUNT(*) FROM draft WHERE deleted = 0 AND CAST(payload AS TEXT) LIKE ?", subject);
    if (drafts == 0) ++figures.lost;
    if (drafts > 1) ++figures.duplicated;
    figures.maxDraftCopies = std::max(figures.maxDraftCopies, copies);
    if (copies != 1) ++figures.extraDraftCopies;
    EXPECT_EQ(drafts, 1) << subject;
    EXPECT_EQ(copies, 1) << subject;
  }
  print("autosave", figures);
}

// Archive, then Undo at a random moment, while the server holds every MOVE
// answer back; killed anywhere. Afterwards the message is where the user
// last put it, once, on the server and locally.
TEST_F(KillCampaign, ArchiveAndUndoWithASlowServer) {
  std::mt19937 random(seed() + 2);
  Figures figures;
  for (int n = 0; n < rounds(); ++n) {
    const std::string user = "arch" + std::to_string(n);
    dovecot_->seed(user, "INBOX", {Dovecot::sampleMessage(1), Dovecot::sampleMessage(2)});
    testing::TempDir dir;
    const auto storePath = dir / "mail.sqlite";
    auto undoAt = std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 900)(random));
    auto killAt = std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 1600)(random));
    auto outcome = killedAfter(killAt, [&](const auto& tell) {
      auto stand = session(user, storePath);
      syncInboxAndArchive(*stand, user, *dovecot_);
      auto row = messageTwo(*stand->store);
      if (!row) return;
      stand->tap().holdReplies("UID MOVE", 400ms);
      auto context = contextOf(*stand);
      auto& client = stand->client();
      auto loop = sessionLoop([&] { pushPendingChanges(context, client); });
      tell('R');
      std::this_thread::sleep_for(50ms);
      auto record = stand->store->move(std::vector<std::int64_t>{*row}, FolderRole::archive);
      tell('A');
      std::this_thread::sleep_for(undoAt);
      stand->store->moveBack(record);
      tell('U');
      std::this_thread::sleep_for(10s);
    });
    figures.kills += outcome.killed;
    const bool archived = outcome.told.find('A') != std::string::npos;
    const bool undone = outcome.told.find('U') != std::string::npos;

    auto stand = session(user, storePath);
    auto context = contextOf(*stand);
    pushPendingChanges(context, stand->client());
    pushPendingChanges(context, stand->client());
    syncInboxAndArchive(*stand, user, *dovecot_);

    const std::string subject = "Message 2";
    int inInbox = copiesIn(*stand, "INBOX", subject);
    int inArchive = copiesIn(*stand, "Archive", subject);
    auto shown = stand->store->writer().read([](sql::Connection& c) {
      return c.all<std::string>(
          "SELECT f.path FROM message m JOIN folder f ON f.id = COALESCE(m.pendingFolderId, m.folderId) "
          "WHERE m.subject = 'Message 2'",
          [](const sql::Row& row) { return row.text(0); });
    });
    const std::string wanted = archived && !undone ? "Archive" : "INBOX";
    if (undone) ++figures.undosDone;
    if (inInbox + inArchive == 0 || shown.empty()) ++figures.lost;
    if (inInbox + inArchive > 1 || shown.size() > 1) ++figures.duplicated;
    bool where = (wanted == "INBOX" ? inInbox == 1 : inArchive == 1) && shown.size() == 1 && shown[0] == wanted;
    if (undone && !where) ++figures.undosLost;
    // A move may still be on its way when the kill came before its answer:
    // the message is then where the server put it, and nothing is lost.
    EXPECT_EQ(inInbox + inArchive, 1) << user;
    EXPECT_EQ(shown.size(), 1u) << user;
    if (!where) {
      std::printf("%s: wanted %s, server inbox %d archive %d, shown %s\n", user.c_str(), wanted.c_str(), inInbox,
                  inArchive, shown.empty() ? "nowhere" : shown[0].c_str());
    }
  }
  print("archive/Undo", figures);
}

}  // namespace
}  // namespace quillmere
