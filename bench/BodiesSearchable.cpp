// Bodies made searchable per second: ours beside mbsync followed by
// `notmuch new` on the same messages of a local Dovecot (the realistic
// inbox of bench/SeededInbox.h), in alternating rounds, both niced alike
// (they run as this program's children or threads) and TLS verified on both
// sides against the test CA.
//
// Ours: the body prefetch of every message of a store that holds their
// headers (filled beforehand and timed apart): download of the text and
// HTML parts, decoding, the body and message rows, the full-text update
// with its prefix index, commits. Theirs: mbsync pulling the whole inbox
// into a new Maildir (without its default fsync of every message), then
// `notmuch new` indexing it. Our time is split by
// stage: the writer's statements (rows, full-text update, commit) as SQLite
// profiles them in the run itself; fetch and decode replayed on the same
// parts (one connection, one pipelined burst; then the decoding alone). The
// stages overlap on three threads, so the split adds up to more than the
// wall time: the largest is the one to cut.
//
// Usage: bench_BodiesSearchable [messages [rounds]]   (10000 and 3 by default)
// mbsync (Debian's isync) and notmuch must be installed.
#include <sqlite3.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/ASCII.h"
#include "bench/BenchTiming.h"
#include "bench/MbsyncNotmuch.h"
#include "bench/SeededInbox.h"
#include "bench/WriterStages.h"
#include "engine/AccountSession.h"
#include "engine/StoredPart.h"
#include "net/imap/Decoders.h"
#include "net/imap/ImapClient.h"
#include "platform/Log.h"
#include "store/Store.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Dovecot.h"
#include "tests/support/KeyringSession.h"
#include "tests/support/TempDir.h"

using namespace quillmere;
using testing::Dovecot;
namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

namespace {

double since(SteadyClock::time_point start) { return std::chrono::duration<double>(SteadyClock::now() - start).count(); }

double cpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

Account account(int port) {
  Account made;
  made.id = "bench";
  made.imapHost = Dovecot::kHost;
  made.imapPort = port;
  made.imapSecurity = ConnectionSecurity::tls;
  made.username = "alice";
  return made;
}

struct OurRound {
  double headers = 0;  // filling the store with every header beforehand
  double wall = 0;     // the prefetch of every body
  double cpu = 0;
  bench::WriterStages writer{"INSERT OR REPLACE INTO body", "UPDATE message SET bodyState"};
  double fetch = 0;    // replayed
  double decode = 0;   // replayed
};

// A session (its loop not started) over a new store holding every header
// of the inbox; then the prefetch of every body, timed.
OurRound ours(const Dovecot& server, int messages) {
  OurRound round;
  testing::TempDir dir;
  auto store = std::make_shared<Store>(dir / "mail.sqlite");
  store->saveAccount(account(server.imapsPort()));
  AccountSession session(account(server.imapsPort()), "alice-password", store, [](const SyncStatus&) {});
  auto start = SteadyClock::now();
  auto& client = session.onLoop().connect();
  FolderRecord inbox;
  for (const auto& folder : store->folders("bench"))
    if (folder.role == FolderRole::inbox) inbox = folder;
  session.onLoop().syncFolder(inbox, client);
  for (;;) {
    auto count = store->extent(inbox.id).count;
    session.onLoop().backfill(client);
    if (store->extent(inbox.id).count == count) break;
  }
  round.headers = since(start);
  if (store->extent(inbox.id).count != messages) throw std::runtime_error("the store did not get every header");

  // The parts the prefetch will fetch, for the replay.
  std::map<std::uint32_t, std::vector<StoredPart>> parts;
  std::vector<imap::PartRequest> requests;
  for (const auto& location : store->messagesMissingBody("bench", 1'000'000)) {
    parts[location.uid] = StoredPart::decodeList(location.bodyParts);
    for (const auto& part : parts[location.uid]) requests.push_back({location.uid, part.section});
  }

  round.writer.start(*store);
  start = SteadyClock::now();
  const double cpuStart = cpuSeconds();
  while (!store->messagesMissingBody("bench", 1).empty()) session.onLoop().prefetchBodies(client);
  round.wall = since(start);
  round.cpu = cpuSeconds() - cpuStart;
  bench::WriterStages::stop(*store);
  session.stop();

  // Fetch and decode again, each alone, on the same parts.
  imap::ConnectionSettings settings;
  settings.host = Dovecot::kHost;
  settings.port = server.imapsPort();
  imap::ImapClient raw(settings);
  raw.connect();
  raw.login("alice", "alice-password");
  raw.select("INBOX");
  start = SteadyClock::now();
  auto fetched = raw.fetchParts(requests, std::chrono::seconds(600));
  round.fetch = since(start);
  start = SteadyClock::now();
  size_t characters = 0;
  for (const auto& [uid, items] : fetched) {
    FetchedBody body{0, {}, {}};
    for (const auto& item : items) {
      for (const auto& part : parts[uid]) {
        if (part.section != item.section) continue;
        std::optional<std::string_view> encoding;
        if (part.encoding) encoding = *part.encoding;
        auto decoded = imap::decodePartText(item.bytes, part.contentType, encoding).value_or("");
        (asciiLowercased(part.contentType).find("html") != std::string::npos ? body.html : body.text) = std::move(decoded);
      }
    }
    characters += Store::prepareBody(std::move(body)).fullText.size();
  }
  round.decode = since(start);
  if (characters == 0) throw std::runtime_error("the replay decoded nothing");
  return round;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const int messages = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
  if (!bench::peersInstalled()) return 1;
  Log::setMinimumLevel(Log::Level::error);
  testing::TestCA::shared().trust();
  testing::KeyringSession::shared();
  testing::ScopedHome home;
  auto server = bench::seededInboxServer(messages);
  bench::mbsyncThenNotmuch(*server, messages);  // the server's index and the mail's pages warm for both sides
  const double n = messages;
  double worst = 1e9;
  for (int round = 1; round <= rounds; ++round) {
    // Alternate which side goes first.
    OurRound our;
    bench::TheirRound their;
    if (round % 2) {
      our = ours(*server, messages);
      their = bench::mbsyncThenNotmuch(*server, messages);
    } else {
      their = bench::mbsyncThenNotmuch(*server, messages);
      our = ours(*server, messages);
    }
    const double pair = their.mbsync + their.notmuch;
    const double ratio = pair / our.wall;
    worst = std::min(worst, ratio);
    std::printf("round %d (load average %s), %d messages:\n", round, bench::loadAverage().c_str(), messages);
    std::printf("  ours, bodies made searchable   %6.2f s = %6.0f/s (%.2f s CPU)\n", our.wall, n / our.wall, our.cpu);
    std::printf("    split: fetch %.2f s (replayed), decode %.2f s (replayed), rows %.2f s, full-text update %.2f s, "
                "%d commits %.2f s, other statements %.2f s\n",
                our.fetch, our.decode, our.writer.rows, our.writer.fullText, our.writer.commits, our.writer.commit,
                our.writer.other);
    std::printf("    headers stored beforehand in %.2f s; headers and bodies together %.0f/s\n", our.headers,
                n / (our.headers + our.wall));
    std::printf("  mbsync %.2f s + notmuch new %.2f s = %6.2f s = %6.0f/s\n", their.mbsync, their.notmuch, pair, n / pair);
    std::printf("  ours at %.1fx the pair (goal >= %gx); headers and bodies together at %.1fx\n", ratio, bench::kBodiesSearchableGoal,
                pair / (our.headers + our.wall));
  }
  std::printf("worst round: ours at %.1fx the pair (goal >= %gx in every round)\n", worst, bench::kBodiesSearchableGoal);
  return 0;
}
