// The engine against a local Dovecot with a 10,000-message inbox: time from
// adding the account until the newest 400 are listable and until the first
// idle status; then the backfill of one full pass (5 windows of 1000 UIDs)
// as headers per second beside a raw UID FETCH of the same items on one
// connection, and the time of a pass over the unchanged inbox.

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "engine/AccountSession.h"
#include "engine/MailEngine.h"
#include "net/imap/ImapClient.h"
#include "store/Store.h"
#include "tests/support/Dovecot.h"
#include "tests/support/KeyringSession.h"
#include "tests/support/TempDir.h"

using namespace quillmere;
using testing::Dovecot;

namespace {

constexpr int kMessages = 10000;

std::string message(int n) {
  std::string body = "Line of text for message " + std::to_string(n) + ".\r\n";
  return "From: \"Sender " + std::to_string(n % 97) + "\" <sender" + std::to_string(n % 97) +
         "@example.com>\r\nTo: Alice <alice@example.com>\r\nSubject: Status report " + std::to_string(n) +
         "\r\nDate: Sun, 13 Dec 2026 09:00:00 +0000\r\nMessage-ID: <bench-" + std::to_string(n) +
         "@example.com>\r\nIn-Reply-To: <bench-" + std::to_string(n - 1) +
         "@example.com>\r\nMIME-Version: 1.0\r\n"
         "Content-Type: multipart/alternative; boundary=\"b\"\r\n\r\n--b\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n" +
         body + "--b\r\nContent-Type: text/html; charset=utf-8\r\n\r\n<p>" + body + "</p>\r\n--b--\r\n";
}

double since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

Account account(const Dovecot& server) {
  Account made;
  made.id = "bench";
  made.imapHost = Dovecot::kHost;
  made.imapPort = server.imapsPort();
  made.username = "alice";
  return made;
}

}  // namespace

int main() {
  testing::TestCA::shared().trust();
  testing::KeyringSession::shared();
  testing::ScopedHome home;
  Dovecot server;
  std::vector<std::string> messages;
  for (int i = 1; i <= kMessages; ++i) messages.push_back(message(i));
  server.seed("alice", "INBOX", messages, "S");
  std::printf("inbox: %d messages\n", kMessages);

  {
    testing::TempDir dir;
    auto store = std::make_shared<Store>(dir / "mail.sqlite");
    MailEngine engine(store);
    auto statuses = engine.statusUpdates();
    auto start = std::chrono::steady_clock::now();
    engine.add(account(server), "alice-password");
    double listable = -1;
    double idle = -1;
    while (idle < 0 || listable < 0) {
      if (listable < 0) {
        for (const auto& folder : store->folders("bench")) {
          if (folder.role == FolderRole::inbox && store->extent(folder.id).count >= 400) listable = since(start);
        }
      }
      if (idle < 0) {
        while (auto map = statuses.next(std::chrono::milliseconds(1))) {
          auto found = map->find("bench");
          if (found != map->end() && found->second.kind() == SyncStatus::Kind::idle) {
            idle = since(start);
            break;
          }
        }
      }
      if (since(start) > 120) break;
    }
    std::printf("newest 400 listable after %.3f s (goal < 1 s)\n", listable);
    std::printf("first idle status after %.3f s (goal < 3 s)\n", idle);
  }

  {
    testing::TempDir dir;
    auto store = std::make_shared<Store>(dir / "mail.sqlite");
    store->saveAccount(account(server));
    auto session = std::make_shared<AccountSession>(account(server), "alice-password", store, [](const SyncStatus&) {});
    auto& client = session->connect();
    FolderRecord inbox;
    for (const auto& folder : store->folders("bench")) {
      if (folder.role == FolderRole::inbox) inbox = folder;
    }
    session->syncFolder(inbox, client);
    auto before = store->extent(inbox.id).count;
    auto start = std::chrono::steady_clock::now();
    session->backfill(client);
    double took = since(start);
    auto fetched = store->extent(inbox.id).count - before;
    double rate = fetched / took;
    std::printf("backfill: %lld headers in %.3f s = %.0f headers/s\n", static_cast<long long>(fetched), took, rate);

    // The same UIDs and items, raw on one connection (the server's cache is
    // warm for both).
    imap::ConnectionSettings settings;
    settings.host = Dovecot::kHost;
    settings.port = server.imapsPort();
    imap::ImapClient raw(settings);
    raw.connect();
    raw.login("alice", "alice-password");
    raw.select("INBOX");
    start = std::chrono::steady_clock::now();
    auto summaries = raw.fetchByUID(static_cast<std::uint32_t>(kMessages - before - fetched + 1),
                                    static_cast<std::uint32_t>(kMessages - before), imap::FetchItems::headers());
    double rawRate = summaries.size() / since(start);
    std::printf("raw UID FETCH: %zu summaries = %.0f/s; backfill at %.0f %% of raw (goal >= 70 %%)\n", summaries.size(),
                rawRate, 100 * rate / rawRate);

    start = std::chrono::steady_clock::now();
    session->syncFolder(inbox, client);
    std::printf("pass over the unchanged inbox (select, flags of %lld stored): %.3f s\n",
                static_cast<long long>(store->extent(inbox.id).count), since(start));
  }
  return 0;
}
