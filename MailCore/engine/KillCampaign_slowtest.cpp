// A kill campaign: the outgoing steps run as a session runs them (a loop on
// its own thread) while the user sends and undoes, keeps typing into a
// draft, or moves mail and undoes or moves it on against a slow server
// (also mail without a Message-ID or with one twice, and a server without
// MOVE); the process is killed at a random moment, restarted on the same
// database, and what the user's mail became is checked. Rounds per kind:
// QUILLMERE_KILL_ROUNDS (default 34, so 136 kills); the seed:
// QUILLMERE_KILL_SEED. The figures are printed at the end.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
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
  int secondMovesDone = 0;
  int secondMovesLost = 0;
  int uncertain = 0;           // failed saying it may have been sent
};

class KillCampaign : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    TestCA::shared().trust();
    Dovecot::Options options;
    options.users.clear();
    for (const char* kind : {"send", "draft", "arch", "odd"}) {
      for (int n = 0; n < rounds(); ++n) {
        std::string name = kind + std::to_string(n);
        options.users.push_back({name, name + "-password"});
      }
    }
    dovecot_ = new Dovecot(options);
    options.removedCapabilities = {"MOVE"};
    copying_ = new Dovecot(options);
    smtp_ = new SmtpServer();
  }
  static void TearDownTestSuite() {
    delete dovecot_;
    delete copying_;
    delete smtp_;
  }

  std::unique_ptr<SessionStandIn> session(const std::string& user, const std::filesystem::path& storePath,
                                          Dovecot* server = nullptr) {
    auto stand = std::make_unique<SessionStandIn>(server ? *server : *dovecot_, user, storePath);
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
                "  undos %d, lost %d  second moves %d, lost %d  uncertain sends %d\n",
                kind, f.kills, f.lost, f.duplicated, f.maxDraftCopies, f.extraDraftCopies, f.undosDone, f.undosLost,
                f.secondMovesDone, f.secondMovesLost, f.uncertain);
  }

  // One round of moving Message 2 and then Undo, a second move or nothing,
  // against a slow server, killed anywhere; what became of it is checked
  // and counted into `figures`.
  struct MoveRound {
    Dovecot* server;
    std::string user;
    std::vector<std::string> inbox;  // Message 2 once or twice among others
    int copies;                      // of Message 2
    std::string heldVerb;            // the command whose answers are held
  };
  void moveRound(std::mt19937& random, const MoveRound& round, Figures& figures, int& ambiguous);

  static Dovecot* dovecot_;
  static Dovecot* copying_;  // no MOVE: COPY, \Deleted and UID EXPUNGE
  static SmtpServer* smtp_;
};
Dovecot* KillCampaign::dovecot_ = nullptr;
Dovecot* KillCampaign::copying_ = nullptr;
SmtpServer* KillCampaign::smtp_ = nullptr;

OutgoingMessage letter(const std::string& accountID, const std::string& subject, int edit) {
  OutgoingMessage message;
  message.accountID = accountID;
  message.to = {{"", "marian@castle.example"}};
  message.subject = subject;
  message.text = "Edit " + std::to_string(edit);
  return message;
}

// A header sync of the folders a message may be moved between, as the
// session's pass does it.
void syncFolders(SessionStandIn& stand, const std::string& user, const Dovecot& server) {
  Account account = stand.account;
  account.imapHost = Dovecot::kHost;
  account.imapPort = server.imapsPort();
  account.username = user;
  auto sync = std::make_shared<AccountSession>(account, user + "-password", stand.store, [](const SyncStatus&) {});
  auto& client = sync->onLoop().connect();
  for (const auto& folder : stand.store->folders(account.id)) {
    for (const char* path : {"INBOX", "Archive", "Trash", "Projects"}) {
      if (folder.path == path) sync->onLoop().syncFolder(folder, client);
    }
  }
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

// How long a slow server holds its answers back.
constexpr std::chrono::milliseconds kHolds[] = {1000ms, 4000ms, 10000ms};

// Send with a short undo delay, Undo at a random moment (before or after
// the send went), send again, while the server holds every APPEND answer
// (the draft's upload, the Sent copy) back for 1, 4 or 10 seconds; killed
// anywhere. Afterwards the message went out once, or is queued or a draft,
// never two of these, and a draft has one server copy.
TEST_F(KillCampaign, SendAndUndo) {
  std::mt19937 random(seed());
  Figures figures;
  for (int n = 0; n < rounds(); ++n) {
    const std::string user = "send" + std::to_string(n);
    const std::string subject = "Campaign send " + std::to_string(n);
    testing::TempDir dir;
    const auto storePath = dir / "mail.sqlite";
    auto undoAt = std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 700)(random));
    auto hold = kHolds[std::uniform_int_distribution<size_t>(0, std::size(kHolds) - 1)(random)];
    auto killAt = std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 1300 + hold.count())(random));
    auto outcome = killedAfter(killAt, [&](const auto& tell) {
      auto stand = session(user, storePath);
      stand->tap().holdReplies("APPEND", hold);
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
      std::this_thread::sleep_for(20s);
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

std::vector<std::int64_t> messageTwoRows(Store& store) {
  return store.writer().read([](sql::Connection& c) {
    return c.all<std::int64_t>("SELECT id FROM message WHERE subject = 'Message 2'",
                               [](const sql::Row& row) { return row.int64(0); });
  });
}

void KillCampaign::moveRound(std::mt19937& random, const MoveRound& round, Figures& figures, int& ambiguous) {
  const std::vector<std::string> folders = {"Archive", "Trash", "Projects"};
  Dovecot& server = *round.server;
  const std::string& user = round.user;
  server.seed(user, "INBOX", round.inbox);
  server.seed(user, "Projects", {Dovecot::sampleMessage(50)});
  testing::TempDir dir;
  const auto storePath = dir / "mail.sqlite";
  const std::string first = folders[std::uniform_int_distribution<size_t>(0, 2)(random)];
  // INBOX: Undo; another folder: a second move; empty: nothing more.
  std::string then = "INBOX";
  switch (std::uniform_int_distribution<int>(0, 3)(random)) {
    case 2:
      do {
        then = folders[std::uniform_int_distribution<size_t>(0, 2)(random)];
      } while (then == first);
      break;
    case 3: then.clear(); break;
    default: break;
  }
  auto hold = kHolds[std::uniform_int_distribution<size_t>(0, std::size(kHolds) - 1)(random)];
  auto thenAt = std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 900)(random));
  auto killAt = std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 900 + 5000)(random));
  auto outcome = killedAfter(killAt, [&](const auto& tell) {
    auto stand = session(user, storePath, &server);
    syncFolders(*stand, user, server);
    auto rows = messageTwoRows(*stand->store);
    if (rows.empty()) return;
    Store& store = *stand->store;
    stand->tap().holdReplies(round.heldVerb, hold);
    auto context = contextOf(*stand);
    auto& client = stand->client();
    auto loop = sessionLoop([&] { pushPendingChanges(context, client); });
    tell('R');
    std::this_thread::sleep_for(50ms);
    tell('a');
    auto record = store.move(rows, stand->folderID(first));
    tell('A');
    std::this_thread::sleep_for(thenAt);
    if (!then.empty()) {
      tell('u');
      if (then == "INBOX") {
        store.moveBack(record);
      } else {
        store.move(rows, stand->folderID(then));
      }
      tell('U');
    }
    std::this_thread::sleep_for(20s);
  });
  figures.kills += outcome.killed;
  auto told = [&](char letter) { return outcome.told.find(letter) != std::string::npos; };

  auto stand = session(user, storePath, &server);
  auto context = contextOf(*stand);
  pushPendingChanges(context, stand->client());
  pushPendingChanges(context, stand->client());
  syncFolders(*stand, user, server);
  pushPendingChanges(context, stand->client());  // what a join of a waiting row queued

  // Where the user last put it; a kill between a write and its letter
  // leaves two places the user may have left it.
  std::set<std::string> wanted;
  if (!told('A')) wanted.insert("INBOX");
  if (told('a') && !told('U')) wanted.insert(first);
  if (told('u')) wanted.insert(then);
  if ((told('a') && !told('A')) || (told('u') && !told('U'))) ++ambiguous;

  const std::string subject = "Message 2";
  std::map<std::string, int> onServer;
  int copies = 0;
  for (const auto& path : {"INBOX", "Archive", "Trash", "Projects"}) {
    onServer[path] = copiesIn(*stand, path, subject);
    copies += onServer[path];
  }
  auto shown = stand->store->writer().read([](sql::Connection& c) {
    return c.all<std::string>(
        "SELECT f.path FROM message m JOIN folder f ON f.id = COALESCE(m.pendingFolderId, m.folderId) "
        "WHERE m.subject = 'Message 2'",
        [](const sql::Row& row) { return row.text(0); });
  });
  const int expected = round.copies;
  const bool undo = then == "INBOX";
  if (told('U')) ++(undo ? figures.undosDone : figures.secondMovesDone);
  if (copies < expected || static_cast<int>(shown.size()) < expected) ++figures.lost;
  if (copies > expected || static_cast<int>(shown.size()) > expected) ++figures.duplicated;
  bool where = copies == expected && static_cast<int>(shown.size()) == expected && wanted.count(shown[0]) &&
               std::all_of(shown.begin(), shown.end(), [&](const std::string& path) { return path == shown[0]; }) &&
               onServer[shown[0]] == expected;
  if (told('U') && !where) ++(undo ? figures.undosLost : figures.secondMovesLost);
  EXPECT_EQ(copies, expected) << user;
  EXPECT_EQ(static_cast<int>(shown.size()), expected) << user;
  EXPECT_TRUE(where) << user << " (" << round.heldVerb << "): moved to " << first << ", then "
                     << (then.empty() ? "nothing" : then) << ", told " << outcome.told << "; shown in "
                     << (shown.empty() ? "nowhere" : shown[0]) << ", on the server in INBOX " << onServer["INBOX"]
                     << ", Archive " << onServer["Archive"] << ", Trash " << onServer["Trash"] << ", Projects "
                     << onServer["Projects"];
  const size_t others = round.inbox.size() - static_cast<size_t>(round.copies);
  EXPECT_EQ(stand->serverFlags("INBOX").size(), others + (!shown.empty() && shown[0] == "INBOX" ? expected : 0))
      << user << ": nothing left \\Deleted in the inbox";
  EXPECT_TRUE(stand->store->pendingOps(stand->account.id).empty()) << user;
}

// Archive, move to the bin or to a folder of the user's, then at a random
// moment Undo, or move it on somewhere else, or leave it, while the server
// holds every MOVE answer back for 1, 4 or 10 seconds; killed anywhere.
// Afterwards the message is where the user last put it, once, on the
// server and locally.
TEST_F(KillCampaign, ArchiveAndUndoWithASlowServer) {
  std::mt19937 random(seed() + 2);
  Figures figures;
  int ambiguous = 0;
  for (int n = 0; n < rounds(); ++n) {
    const std::vector<std::string> inbox = {Dovecot::sampleMessage(1), Dovecot::sampleMessage(2)};
    moveRound(random, {dovecot_, "arch" + std::to_string(n), inbox, 1, "UID MOVE"}, figures, ambiguous);
  }
  print("move/Undo", figures);
  std::printf("kill campaign move/Undo: rounds killed between a write and its report %d\n", ambiguous);
}

// The same with mail that is hard to find again: Message 2 without a
// Message-ID, or twice with the same one (a copy through a list and one
// sent directly, moved together), on a server with MOVE or one without
// (COPY, STORE \Deleted, UID EXPUNGE, whichever answer is held). Each copy
// ends where the user last put the conversation, none twice.
TEST_F(KillCampaign, MailWithoutOrWithTheSameMessageIDAndServersWithoutMove) {
  std::mt19937 random(seed() + 3);
  const char* verbs[] = {"UID COPY", "UID STORE", "UID EXPUNGE"};
  std::map<std::string, Figures> figures;
  int ambiguous = 0;
  for (int n = 0; n < rounds(); ++n) {
    const int mail = std::uniform_int_distribution<int>(0, 2)(random);  // own, none, twice
    const bool withMove = std::uniform_int_distribution<int>(0, 1)(random) == 0;
    std::vector<std::string> inbox = {Dovecot::sampleMessage(1)};
    if (mail == 0) inbox.push_back(Dovecot::sampleMessage(2));
    if (mail == 1) inbox.push_back(Dovecot::sampleMessageWithoutID(2));
    if (mail == 2) {
      inbox.push_back(Dovecot::sampleMessage(2));
      inbox.push_back(Dovecot::sampleMessageThroughList(2));
    }
    const std::string verb = withMove ? "UID MOVE" : verbs[std::uniform_int_distribution<int>(0, 2)(random)];
    const std::string kind = std::string(withMove ? "MOVE" : "no MOVE") +
                             (mail == 0 ? ", own id" : mail == 1 ? ", no id" : ", id twice");
    moveRound(random, {withMove ? dovecot_ : copying_, "odd" + std::to_string(n), inbox, mail == 2 ? 2 : 1, verb},
              figures[kind], ambiguous);
  }
  Figures total;
  for (const auto& [kind, f] : figures) {
    print(kind.c_str(), f);
    total.kills += f.kills;
    total.lost += f.lost;
    total.duplicated += f.duplicated;
    total.undosDone += f.undosDone;
    total.undosLost += f.undosLost;
    total.secondMovesDone += f.secondMovesDone;
    total.secondMovesLost += f.secondMovesLost;
  }
  print("all odd mail", total);
  std::printf("kill campaign odd mail: rounds killed between a write and its report %d\n", ambiguous);
}

}  // namespace
}  // namespace quillmere
