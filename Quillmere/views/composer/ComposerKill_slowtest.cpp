// Fifty and more kills at random moments: the kill driver (the model and the
// real composer against the test Dovecot and SMTP servers) sends and undoes,
// saves, archives and undoes, and snoozes, and is killed somewhere in the
// middle; a model restarted over the same data settles with the servers and
// then nothing may be lost or doubled, and the database must be whole.
// Prints its figures.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>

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

constexpr int kKills = 50;

// Sample message n with its subject starting with `prefix`.
std::string seeded(const std::string& prefix, int n) {
  std::string message = Dovecot::sampleMessage(n);
  std::string from = "Subject: Message " + std::to_string(n);
  message.replace(message.find(from), from.size(), "Subject: " + prefix + " " + std::to_string(n));
  return message;
}

// Where the messages of the given Message-IDs are: on the server (folder
// path per id, one entry per copy) or in the store (effective folder path
// per id, one entry per row).
using Places = std::map<std::string, std::multiset<std::string>>;

Places serverPlaces(imap::ImapClient& client) {
  Places places;
  for (const char* folder : {"INBOX", "Archive"}) {
    if (client.examine(folder).messageCount == 0) continue;
    for (const auto& summary : client.fetchFromUID(1, imap::FetchItems::headers())) {
      if (auto id = summary.messageID()) places[id->bracketed()].insert(folder);
    }
  }
  return places;
}

Places storePlaces(Store& store) {
  return store.writer().read([](sql::Connection& c) {
    Places places;
    c.each(
        "SELECT m.messageId, f.path FROM message m JOIN folder f ON f.id = COALESCE(m.pendingFolderId, m.folderId) "
        "WHERE m.messageId LIKE '<message-%'",
        [&](const sql::Row& row) { places[row.text(0)].insert(row.text(1)); });
    return places;
  });
}

// One run's script: a kill at a random moment, then a message composed,
// saved, sent and undone in a random order, with archiving and its Undo
// and a snooze mixed in.
std::vector<std::string> randomScript(std::mt19937& random, const std::string& subject) {
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  std::vector<std::string> script = {"kill " + std::to_string(pick(0, 6000)), "compose " + subject};
  const char* words[] = {"two", "three", "four", "five", "six"};
  for (int step = 0, steps = pick(3, 6); step < steps; ++step) {
    switch (pick(0, 5)) {
      case 0:
        script.push_back(std::string("type ") + words[pick(0, 4)]);
        break;
      case 1:
        script.push_back("wait " + std::to_string(pick(100, 2200)));
        break;
      case 2:
        script.insert(script.end(), {"send", "wait " + std::to_string(pick(0, 2500)), "undo"});
        break;
      case 3:
        script.insert(script.end(), {"archive " + std::to_string(pick(1, 4)), "wait " + std::to_string(pick(0, 1500)),
                                     "undo"});
        break;
      case 4:
        script.push_back("snooze");
        break;
      default:
        script.push_back("send");
        break;
    }
  }
  script.push_back("wait 8000");
  return script;
}

// What the driver had last done when it was killed ("send", "undo", "wait
// after archive", ...): the moment, for the figures.
std::string killMoment(const testing::DriverRun& run) {
  std::string last = "start", before;
  for (const auto& line : run.lines) {
    if (line.rfind("done ", 0) != 0) continue;
    std::string command = line.substr(5, line.find(' ', 5) - 5);
    if (command == "kill") continue;
    before = last;
    last = command;
  }
  if (last == "wait" && before != "start") return "wait after " + before;
  return last;
}

// Whether the message reached the store before the kill: Send (an Undo of
// it stores it as a draft), or a pause long enough for the automatic save.
// An Undo alone proves nothing: it may have undone an archive while the
// new message was still only in the composer.
bool wasStored(const testing::DriverRun& run) {
  bool edited = false;
  for (const auto& line : run.lines) {
    if (line == "done send") return true;
    if (line.rfind("done compose", 0) == 0 || line.rfind("done type", 0) == 0) edited = true;
    if (edited && line.rfind("done wait ", 0) == 0 && std::stoi(line.substr(10)) >= 1700) return true;
  }
  return false;
}

TEST(ComposerKillLoop, RandomKillsLoseAndDoubleNothing) {
  testing::useTestServers();
  Dovecot dovecot;
  SmtpServer smtp(testing::aliceSmtpOptions());
  std::vector<std::string> inbox;
  for (int n = 1; n <= 40; ++n) inbox.push_back(seeded("Keep", n));
  for (int n = 41; n <= 70; ++n) inbox.push_back(seeded("Nap", n));
  dovecot.seed("alice", "INBOX", inbox);
  testing::ScopedHome home;
  const auto data = home.home() / "data";
  testing::storeAccount(data, testing::aliceAccount(dovecot.imapsPort(), smtp.port()));
  imap::ConnectionSettings settings;
  settings.host = Dovecot::kHost;
  settings.port = dovecot.imapsPort();
  imap::ImapClient observer(settings);
  observer.connect();
  observer.login("alice", testing::kServerPassword);

  std::mt19937 random(69);
  const auto started = std::chrono::steady_clock::now();
  int killed = 0, stored = 0, delivered = 0, kept = 0, serverCopies = 0, failedSends = 0, lost = 0, doubled = 0,
      unsettled = 0, broken = 0, snoozes = 0, snoozesLost = 0;
  std::map<std::string, int> moments;
  std::set<std::string> snoozed;
  for (int runIndex = 0; runIndex < kKills; ++runIndex) {
    const std::string subject = "Kill run " + std::to_string(runIndex);
    auto script = randomScript(random, subject);
    auto run = testing::runKillDriver(data, script, 2);
    ASSERT_EQ(run.exitStatus, testing::kKilled) << subject << ": " << run.errors;
    ++killed;
    ++moments[killMoment(run)];
    for (const auto& line : run.lines) {
      if (line.rfind("snoozed ", 0) == 0) snoozed.insert(line.substr(8));
    }

    AppModel model(testing::serverModelOptions(data));
    ASSERT_TRUE(testing::waitUntil([&] { return !model.accounts().empty(); }, 30s));
    Store& store = *model.store();
    std::map<std::string, Kept> bySubject;
    Places server, local;
    bool settled = testing::waitUntil(
        [&] {
          if (!testing::isSettled(store, testing::kServerAccountID)) return false;
          bySubject = testing::keptBySubject(store, smtp, observer);
          for (const auto& [name, copies] : bySubject) {
            if (copies.serverDrafts != copies.drafts) return false;
          }
          server = serverPlaces(observer);
          local = storePlaces(store);
          return server == local;
        },
        60s);
    if (!settled) {
      ++unsettled;
      ADD_FAILURE() << subject << " did not settle";
    }

    Kept copies = bySubject[subject];
    bool wasKept = copies.delivered + copies.outbox + copies.drafts > 0;
    if (wasStored(run)) {
      ++stored;
      if (!wasKept) {
        ++lost;
        std::string steps;
        for (const auto& line : run.lines) steps += " [" + line + "]";
        ADD_FAILURE() << subject << " lost: " << copies << "; the driver printed" << steps;
      }
    }
    if (copies.delivered > 1 || copies.drafts > 1 || copies.outbox > 1 || copies.serverDrafts > 1 ||
        (copies.delivered > 0 && copies.drafts > 0)) {
      ++doubled;
      ADD_FAILURE() << subject << " doubled: " << copies;
    }
    delivered += copies.delivered;
    kept += copies.drafts;
    serverCopies += copies.serverDrafts;
    failedSends += copies.outbox;
    for (const auto& [id, places] : server) {
      if (local[id].size() < places.size()) {
        ++lost;
        ADD_FAILURE() << subject << ": " << id << " is missing locally";
      } else if (local[id].size() > places.size() || places.size() > 1) {
        ++doubled;
        ADD_FAILURE() << subject << ": " << id << " is stored " << local[id].size() << " times";
      }
    }
    for (const auto& key : snoozed) {
      auto rows = store.messageRowIDs(testing::kServerAccountID, key, std::nullopt);
      bool asleep = !rows.empty() && store.writer().read([&](sql::Connection& c) {
        return c.int64("SELECT COUNT(*) FROM message WHERE id = ? AND snoozedUntil IS NOT NULL", rows.front()) == 1;
      });
      if (!asleep) {
        ++snoozesLost;
        ADD_FAILURE() << subject << ": the snooze of " << key << " was lost";
      }
    }
    snoozes = static_cast<int>(snoozed.size());
    auto integrity = store.writer().read([](sql::Connection& c) { return c.text("PRAGMA integrity_check"); });
    if (integrity != "ok") {
      ++broken;
      ADD_FAILURE() << subject << ": integrity check says " << integrity.value_or("nothing");
    }
  }

  std::string momentFigures;
  for (const auto& [moment, count] : moments) {
    momentFigures += (momentFigures.empty() ? "" : ", ") + moment + " " + std::to_string(count);
  }
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count();
  std::printf(
      "kills %d, killed after: %s\n"
      "composed messages stored before the kill %d: delivered %d, kept as drafts %d (server copies %d), failed in "
      "the outbox %d; snoozes %d (lost %d); lost %d, doubled %d, unsettled %d, integrity failures %d; %lld s\n",
      killed, momentFigures.c_str(), stored, delivered, kept, serverCopies, failedSends, snoozes, snoozesLost, lost,
      doubled, unsettled, broken, static_cast<long long>(seconds));
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(doubled, 0);
  EXPECT_EQ(broken, 0);
}

}  // namespace
}  // namespace quillmere
