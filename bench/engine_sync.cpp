// The engine against a local Dovecot with a 10,000- and a 100,000-message
// inbox of realistic mail (a few KB each, text and HTML alternatives in varied
// charsets and transfer encodings, some attachments). For each: time (and
// our CPU time) from adding the account until the newest 400 are listable
// and until the first idle status; the backfill of one full pass (5 windows
// of 1000 UIDs) as headers per second beside a raw UID FETCH of the same
// items on a connection in the backfill's state, in rounds of five pairs,
// with the split of its time; the body prefetch of every stored message as
// bodies per second beside raw fetches of the same messages, with its split,
// against mbsync followed by `notmuch new` on the same inbox; then, with
// every header the backfill will take stored, a quick and a full pass over
// the unchanged mailbox with the IMAP commands they send, counted by a
// relay; and how long the engine takes to stop at moments through a first
// pass.
//
//   bench_engine_sync            both sizes
//   bench_engine_sync 100000     one size
//   bench_engine_sync backfill   the backfill beside the raw fetch alone
//
// The seeded mail (and Dovecot's index of it) is kept in
// $QUILLMERE_BENCH_MAIL, by default /var/tmp/quillmere-bench-mail, and reused
// by later runs; delete that folder to seed again.

#include <time.h>

#include <atomic>
#include <chrono>
#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchTiming.h"
#include "bench/MbsyncNotmuch.h"
#include "bench/RealisticMail.h"
#include "bench/SeededInbox.h"
#include "bench/WriterStages.h"
#include "engine/AccountSession.h"
#include "engine/IncomingHeaderBuilder.h"
#include "engine/MailEngine.h"
#include "engine/StoredPart.h"
#include "net/imap/ImapClient.h"
#include "platform/Log.h"
#include "store/Store.h"
#include "tests/support/Dovecot.h"
#include "tests/support/ImapTap.h"
#include "tests/support/KeyringSession.h"
#include "tests/support/TempDir.h"

using namespace quillmere;
using testing::Dovecot;
namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kFirstWindow = AccountSession::kInboxFirstWindow;
constexpr std::uint32_t kBackfillPass = AccountSession::kBackfillWindow * AccountSession::kBackfillWindowsPerPass;

using SteadyClock = std::chrono::steady_clock;

double since(SteadyClock::time_point start) { return std::chrono::duration<double>(SteadyClock::now() - start).count(); }

// CPU time of this process (all its threads); the server's is not counted.
double cpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

Account account(int port, ConnectionSecurity security = ConnectionSecurity::tls) {
  Account made;
  made.id = "bench";
  made.imapHost = Dovecot::kHost;
  made.imapPort = port;
  made.imapSecurity = security;
  made.username = "alice";
  return made;
}

std::unique_ptr<imap::ImapClient> rawClient(const Dovecot& server) {
  imap::ConnectionSettings settings;
  settings.host = Dovecot::kHost;
  settings.port = server.imapsPort();
  auto client = std::make_unique<imap::ImapClient>(settings);
  client->connect();
  client->login("alice", "alice-password");
  return client;
}

FolderRecord inboxOf(Store& store) {
  for (const auto& folder : store.folders("bench")) {
    if (folder.role == FolderRole::inbox) return folder;
  }
  throw std::runtime_error("no inbox");
}

// The seeded server, warmed as a server that has held this mail for a while.
std::unique_ptr<Dovecot> serverWith(int messages) {
  auto server = bench::seededInboxServer(messages);
  // Index the folder and read every header the runs below will ask for, as
  // a server that has held this mail for a while has done; otherwise the
  // first run pays for the server's indexing and the raw fetch gets a cache
  // the backfill warmed.
  auto start = SteadyClock::now();
  auto warm = rawClient(*server);
  warm->select("INBOX");
  std::uint32_t top = static_cast<std::uint32_t>(messages);
  std::uint32_t bottom = top > kFirstWindow + 2 * kBackfillPass ? top - kFirstWindow - 2 * kBackfillPass + 1 : 1;
  warm->fetchByUID(bottom, top, headerFetchItems());
  // And every message's bytes, read once as the prefetch and the raw
  // fetches beside it will read them.
  for (std::uint32_t first = bottom; first <= top; first += 1000) {
    std::vector<imap::PartRequest> whole;
    for (std::uint32_t uid = first; uid <= std::min(top, first + 999); ++uid) whole.push_back({uid, ""});
    warm->fetchParts(whole, std::chrono::seconds(600));
  }
  std::printf("server warm-up (index, headers and bodies of UIDs %u-%u): %.1f s\n", bottom, top, since(start));
  // What the server alone takes on a new connection to give the newest 400.
  start = SteadyClock::now();
  auto probe = rawClient(*server);
  double signIn = since(start);
  probe->select("INBOX");
  double selected = since(start);
  probe->fetchBySequence(top - kFirstWindow + 1, top, headerFetchItems());
  std::printf("server alone, new connection: sign-in %.3f s, SELECT INBOX %.3f s, FETCH of the newest 400 %.3f s\n",
              signIn, selected - signIn, since(start) - selected);
  return server;
}

// From adding the account until the newest 400 are listable and the first
// idle status, and the whole first pass (bodies of the first window,
// backfill, IDLE).
void addAccount(const Dovecot& server) {
  testing::TempDir dir;
  auto store = std::make_shared<Store>(dir / "mail.sqlite");
  MailEngine engine(store);
  auto statuses = engine.statusUpdates();
  double cpuStart = cpuSeconds();
  auto start = SteadyClock::now();
  engine.add(account(server.imapsPort()), "alice-password");
  double listable = -1, idle = -1, passDone = -1, idleCPU = -1;
  int idles = 0;
  while (passDone < 0 && since(start) < 300) {
    if (listable < 0) {
      for (const auto& folder : store->folders("bench")) {
        if (folder.role == FolderRole::inbox && store->extent(folder.id).count >= kFirstWindow) listable = since(start);
      }
    }
    while (auto map = statuses.next(std::chrono::milliseconds(1))) {
      auto found = map->find("bench");
      if (found == map->end() || found->second.kind() != SyncStatus::Kind::idle) continue;
      // The pass reports idle after its folders and again after IDLE started.
      if (++idles == 1) {
        idle = since(start);
        idleCPU = cpuSeconds() - cpuStart;
      } else {
        passDone = since(start);
        break;
      }
    }
  }
  double passCPU = cpuSeconds() - cpuStart;
  std::printf("newest 400 listable after %.3f s (goal < 1 s)\n", listable);
  std::printf("first idle status after %.3f s, %.3f s CPU (goal < 3 s)\n", idle, idleCPU);
  // The prefetch runs before the backfill, so only the first window can
  // have bodies by then; count what the pass really stored.
  std::int64_t headers = store->extent(inboxOf(*store).id).count;
  auto missing = static_cast<std::int64_t>(store->messagesMissingBody("bench", 1'000'000).size());
  std::printf("first pass done (%lld headers, %lld with bodies, 5 backfill windows, IDLE) after %.3f s, %.3f s CPU\n",
              static_cast<long long>(headers), static_cast<long long>(headers - missing), passDone, passCPU);
}

// Quitting with the first pass running: the engine, made as the application
// makes it, is dropped at moments through the pass (the first window, the
// bodies' prefetch, the backfill) and the time until it is gone printed
// beside the goal.
void stopWhileSyncing(const Dovecot& server) {
  for (double after : {0.3, 0.8, 1.5, 3.0, 6.0}) {
    testing::TempDir dir;
    auto store = std::make_shared<Store>(dir / "mail.sqlite");
    auto engine = std::make_unique<MailEngine>(store);
    auto statuses = engine->statusUpdates();
    engine->add(account(server.imapsPort()), "alice-password");
    std::this_thread::sleep_for(std::chrono::duration<double>(after));
    bool idle = false;
    while (auto map = statuses.next(std::chrono::milliseconds(0))) {
      auto found = map->find("bench");
      if (found != map->end()) idle = found->second.kind() == SyncStatus::Kind::idle;
    }
    std::int64_t headers = 0;
    for (const auto& folder : store->folders("bench"))
      if (folder.role == FolderRole::inbox) headers = store->extent(folder.id).count;
    auto start = SteadyClock::now();
    engine.reset();
    std::printf("engine stopped %.1f s into the first pass (%lld headers stored%s) in %.3f s (goal < 0.5 s)\n", after,
                static_cast<long long>(headers), idle ? ", idle" : "", since(start));
  }
}

// CPU time of the calling thread.
double threadCPUSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Time the calling thread has spent ready to run while others held every
// CPU it could run on, as the kernel counts it; 0 where it does not.
double threadWaitForCPUSeconds() {
  std::ifstream file("/proc/thread-self/schedstat");
  double running = 0, waiting = 0;
  if (!(file >> running >> waiting)) return 0;
  return waiting / 1e9;
}

// CPU seconds run so far by the server's processes that serve connections
// (Dovecot's imap and, for TLS, imap-login: the children of its master), as
// the kernel counts them; each runs one thread.
struct ServerCPU {
  double imap = 0;
  double login = 0;
};

ServerCPU serverCPUSeconds(pid_t master) {
  ServerCPU total;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    // "pid (comm) state ppid ...": the name ends at the last parenthesis.
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    auto open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::string command = line.substr(open + 1, close - open - 1);
    char state = 0;
    long parent = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &parent) != 2 || parent != master) continue;
    double* slot = command == "imap" ? &total.imap : command == "imap-login" ? &total.login : nullptr;
    if (!slot) continue;
    std::ifstream schedstat(entry.path() / "schedstat");
    double running = 0;
    if (schedstat >> running) *slot += running / 1e9;
  }
  return total;
}

// Wall and CPU seconds of one timed run; of the thread running it (the one
// reading the server), its CPU and its wait for a CPU; and the server's CPU
// meanwhile.
struct Timing {
  double wall = 0;
  double cpu = 0;
  size_t items = 0;
  double readerCPU = 0;
  double readerWaitForCPU = 0;
  ServerCPU server;
  double rate() const { return static_cast<double>(items) / wall; }
};

template <class F>
Timing timed(pid_t server, F&& run) {
  ServerCPU serverStart = serverCPUSeconds(server);
  double cpuStart = cpuSeconds();
  double readerStart = threadCPUSeconds();
  double waitStart = threadWaitForCPUSeconds();
  auto start = SteadyClock::now();
  size_t items = run();
  Timing timing{since(start), cpuSeconds() - cpuStart, items, threadCPUSeconds() - readerStart,
                threadWaitForCPUSeconds() - waitStart};
  ServerCPU serverEnd = serverCPUSeconds(server);
  timing.server = {serverEnd.imap - serverStart.imap, serverEnd.login - serverStart.login};
  return timing;
}

// The fastest of a few runs, as the machine is shared.
constexpr int kRuns = 3;
// Rounds of the backfill beside the raw fetch; each must meet the goal.
constexpr int kBackfillRounds = 5;

Timing fastest(const std::vector<Timing>& runs) {
  return *std::min_element(runs.begin(), runs.end(), [](const Timing& a, const Timing& b) { return a.wall < b.wall; });
}

// A session (its loop not started) over a new store, connected, with the
// inbox's first window synced.
struct FirstWindow {
  explicit FirstWindow(const Dovecot& server)
      : store(std::make_shared<Store>(dir / "mail.sqlite")),
        session(account(server.imapsPort()), "alice-password", store, [](const SyncStatus&) {}) {
    store->saveAccount(account(server.imapsPort()));
    client = &session.onLoop().connect();
    inbox = inboxOf(*store);
    session.onLoop().syncFolder(inbox, *client);
  }
  testing::TempDir dir;
  std::shared_ptr<Store> store;
  AccountSession session;
  imap::ImapClient* client = nullptr;
  FolderRecord inbox;
};

// Full passes of backfill (each on a new store holding the first window)
// beside a raw UID FETCH of the same UIDs and items, in one command and in
// the backfill's windows. Each raw fetch runs on a connection in the
// backfill's own state: new, signed in, with the first window fetched.
// Dovecot serves a connection that has answered many fetches about a tenth
// faster than a new one, so a raw fetch on the run's one long-lived
// connection (printed for reference) measures the server's warmth as much as
// our work. The server's time for the same fetch varies up to twofold from
// one run to the next (each round prints how far its raw windowed fetches
// lie apart), so a single backfill beside a single raw fetch can fall under
// the goal with no change in either: a round is five pairs, each a backfill
// and the raw fetches beside it, alternating which goes first, and sets the
// median backfill against the median of each pair's faster raw fetch. In the
// pairs under the goal the server's imap process took half as long again for
// the backfill's fetch as for the raw one (0.14-0.15 s against 0.09-0.10 s,
// the same UIDs and items), and in about one round of thirty of three pairs
// two such pairs met, which a median of three cannot outvote. An
// untimed pair first gives the UIDs and warms the server's cache for them,
// which would otherwise favour whichever side came second. The split:
// the store's statements as profiled in the pair; the server's answer with
// its parsing (the raw windowed fetch) and the making of headers from it,
// replayed. The wall time follows the server's own CPU time, which each
// pair prints: on this kind of machine it grows while another core is busy,
// whatever the work there, so a raw fetch with one more core kept busy
// beside it is printed for reference.
constexpr int kPairsPerRound = 5;

// A thread that keeps one CPU busy while it lives, touching no memory or
// file: the raw fetch beside it shows what any work on another core costs
// the server on this machine, as the backfill's store works beside its reads.
class BusyCPU {
 public:
  BusyCPU()
      : thread_([this] {
          unsigned long count = 0;
          while (!stop_.load(std::memory_order_relaxed)) count = count * 31 + 1;
          sink_ = count;
        }) {}
  ~BusyCPU() {
    stop_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  volatile unsigned long sink_ = 0;
  std::thread thread_;
};

// One backfill and the raw fetches of the same UIDs beside it.
struct BackfillPair {
  Timing backfill;
  bench::WriterStages writer;  // every statement but the full-text update and commits counts as rows
  Timing whole, windowed;          // raw, on new connections in the backfill's state
  Timing wholeWarm, windowedWarm;  // raw, on the run's long-lived connection
  Timing windowedBusy;             // raw in windows, one more CPU kept busy beside it
  double rawRate() const { return std::max(whole.rate(), windowed.rate()); }
};

// Runs a pair; the backfill sets `first` and `last` to the UIDs it took,
// which the raw fetches ask for, so the first pair must run it first.
void runPair(BackfillPair& pair, const Dovecot& server, imap::ImapClient& raw, int messages, bool backfillFirst,
             std::uint32_t& first, std::uint32_t& last) {
  auto ours = [&] {
    FirstWindow synced(server);
    auto before = synced.store->extent(synced.inbox.id);
    pair.writer.start(*synced.store);
    pair.backfill = timed(server.pid(), [&] {
      synced.session.onLoop().backfill(*synced.client);
      return static_cast<size_t>(synced.store->extent(synced.inbox.id).count - before.count);
    });
    bench::WriterStages::stop(*synced.store);
    last = before.minUID - 1;
    first = synced.store->extent(synced.inbox.id).minUID;
  };
  // A connection as the backfill's stands when it starts (not timed).
  auto likeTheBackfills = [&] {
    auto fresh = rawClient(server);
    fresh->select("INBOX");
    fresh->fetchByUID(last + 1, static_cast<std::uint32_t>(messages), headerFetchItems());
    return fresh;
  };
  auto inOne = [&](imap::ImapClient& client) {
    return timed(server.pid(), [&] { return client.fetchByUID(first, last, headerFetchItems()).size(); });
  };
  auto inWindows = [&](imap::ImapClient& client) {
    return timed(server.pid(), [&] {
      size_t count = 0;
      for (std::uint32_t top = last;; top -= AccountSession::kBackfillWindow) {
        std::uint32_t bottom =
            top >= first + AccountSession::kBackfillWindow ? top - AccountSession::kBackfillWindow + 1 : first;
        count += client.fetchByUID(bottom, top, headerFetchItems()).size();
        if (bottom == first) break;
      }
      return count;
    });
  };
  auto theirs = [&] {
    pair.whole = inOne(*likeTheBackfills());
    pair.windowed = inWindows(*likeTheBackfills());
    {
      auto fresh = likeTheBackfills();
      BusyCPU busy;
      pair.windowedBusy = inWindows(*fresh);
    }
    pair.wholeWarm = inOne(raw);
    pair.windowedWarm = inWindows(raw);
  };
  if (backfillFirst) {
    ours();
    theirs();
  } else {
    theirs();
    ours();
  }
}

void printPair(int number, const BackfillPair& pair, imap::ImapClient& raw, std::uint32_t first, std::uint32_t last) {
  // The headers made again from the same summaries, as the backfill makes them.
  auto summaries = raw.fetchByUID(first, last, headerFetchItems());
  auto makeStart = SteadyClock::now();
  size_t made = 0;
  for (const auto& summary : summaries) {
    if (auto header = makeIncomingHeader(summary, Date::now())) {
      made += Store::prepareHeader(std::move(*header)).header.uid != 0;
    }
  }
  double making = since(makeStart);
  const auto& [backfill, writer, whole, windowed, wholeWarm, windowedWarm, windowedBusy] = pair;
  std::printf(" pair %d: backfill %zu headers in %.3f s = %.0f/s, %.3f s CPU, at %.0f %% of the faster raw fetch\n",
              number, backfill.items, backfill.wall, backfill.rate(), backfill.cpu, 100 * backfill.rate() / pair.rawRate());
  std::printf("    split: server and parsing %.3f s (the raw windowed fetch), making %zu headers %.3f s (replayed), "
              "store rows %.3f s, full-text rows %.3f s, %d commits %.3f s\n",
              windowed.wall, made, making, writer.rows, writer.fullText, writer.commits, writer.commit);
  std::printf("    reading thread: %.3f s CPU, %.3f s ready but waiting for a CPU\n", backfill.readerCPU,
              backfill.readerWaitForCPU);
  std::printf("  raw UID FETCH %u:%u on a new connection like the backfill's, in one command: %.3f s = %.0f/s; "
              "in windows of %u: %.3f s = %.0f/s\n",
              first, last, whole.wall, whole.rate(), AccountSession::kBackfillWindow, windowed.wall, windowed.rate());
  std::printf("    reading thread in one command: %.3f s CPU, %.3f s waiting for a CPU; in windows: %.3f s CPU, "
              "%.3f s waiting\n",
              whole.readerCPU, whole.readerWaitForCPU, windowed.readerCPU, windowed.readerWaitForCPU);
  std::printf("  the server's CPU (its imap process, and imap-login for TLS): for the backfill %.3f + %.3f s; for the "
              "raw fetch in one command %.3f + %.3f s, in windows %.3f + %.3f s\n",
              backfill.server.imap, backfill.server.login, whole.server.imap, whole.server.login, windowed.server.imap,
              windowed.server.login);
  std::printf("  for reference, on the run's long-lived connection: in one command %.3f s = %.0f/s; in windows "
              "%.3f s = %.0f/s\n",
              wholeWarm.wall, wholeWarm.rate(), windowedWarm.wall, windowedWarm.rate());
  std::printf("  for reference, in windows on a new connection with one more CPU kept busy beside it: %.3f s = %.0f/s, "
              "the server's imap process %.3f s CPU\n",
              windowedBusy.wall, windowedBusy.rate(), windowedBusy.server.imap);
}

void backfillBesideRaw(const Dovecot& server, int messages, int rounds) {
  auto raw = rawClient(server);
  raw->select("INBOX");
  // Dovecot's first header fetch on a connection costs it 0.25 s or more
  // (the session's connection paid it in its first sync), so pay it here
  // before timing.
  raw->fetchByUID(static_cast<std::uint32_t>(messages), static_cast<std::uint32_t>(messages), headerFetchItems());
  std::uint32_t first = 0, last = 0;  // the UIDs the backfill takes
  {
    BackfillPair warmUp;
    runPair(warmUp, server, *raw, messages, true, first, last);
  }
  double worst = 1e9, worstPair = 1e9;
  for (int round = 1; round <= rounds; ++round) {
    std::printf("round %d (load average %s):\n", round, bench::loadAverage().c_str());
    std::vector<double> backfillRates, rawRates, windowedRates, busyRates, backfillServer, rawServer;
    for (int number = 1; number <= kPairsPerRound; ++number) {
      BackfillPair pair;
      runPair(pair, server, *raw, messages, (round + number) % 2 == 0, first, last);
      printPair(number, pair, *raw, first, last);
      backfillRates.push_back(pair.backfill.rate());
      rawRates.push_back(pair.rawRate());
      windowedRates.push_back(pair.windowed.rate());
      busyRates.push_back(pair.windowedBusy.rate());
      const Timing& faster = pair.whole.rate() >= pair.windowed.rate() ? pair.whole : pair.windowed;
      backfillServer.push_back(pair.backfill.server.imap);
      rawServer.push_back(faster.server.imap);
      worstPair = std::min(worstPair, 100 * pair.backfill.rate() / pair.rawRate());
    }
    std::printf("  the raw windowed fetch against itself: the slowest of the round at %.0f %% of the fastest\n",
                100 * *std::min_element(windowedRates.begin(), windowedRates.end()) /
                    *std::max_element(windowedRates.begin(), windowedRates.end()));
    std::printf("  the server's imap process: %.3f s CPU for the backfill against %.3f s for the faster raw fetch "
                "(medians; the same UIDs and items)\n",
                bench::median(backfillServer), bench::median(rawServer));
    std::printf("  for reference, the raw windowed fetch with one more CPU kept busy beside it at %.0f %% of the median "
                "faster raw fetch\n",
                100 * bench::median(busyRates) / bench::median(rawRates));
    double share = 100 * bench::median(backfillRates) / bench::median(rawRates);
    worst = std::min(worst, share);
    std::printf("  round %d: the median backfill at %.0f %% of the median faster raw fetch (goal >= 70 %%)\n", round,
                share);
  }
  std::printf("worst round: backfill at %.0f %% of the faster raw fetch (goal >= 70 %% in every round); worst single "
              "pair %.0f %%\n",
              worst, worstPair);
}

// What kind of command a client line is.
std::string kindOf(const std::string& line) {
  auto space = line.find(' ');
  if (space == std::string::npos) return line;  // DONE
  std::string command = line.substr(space + 1);
  if (command.starts_with("UID FETCH")) {
    if (command.find("BODY.PEEK[HEADER]") != std::string::npos) return "UID FETCH (headers)";
    if (command.find("BODY.PEEK[") != std::string::npos) return "UID FETCH (body parts)";
    if (command.find("FLAGS") != std::string::npos) return "UID FETCH (flags)";
    return "UID FETCH";
  }
  auto verbEnd = command.find(' ');
  std::string verb = command.substr(0, verbEnd);
  if (verb == "SELECT" || verb == "EXAMINE") return verb + " " + command.substr(verbEnd + 1);
  return verb;
}

void printCommands(const char* what, const std::vector<std::string>& lines, double seconds) {
  std::map<std::string, int> kinds;
  for (const auto& line : lines) ++kinds[kindOf(line)];
  std::printf("%s: %zu commands in %.3f s:", what, lines.size(), seconds);
  for (const auto& [kind, count] : kinds) std::printf(" %s x%d;", kind.c_str(), count);
  std::printf("\n");
}

// The same messages the prefetch fetched, on one warmed connection as raw
// pipelined UID FETCH: of the parts the prefetch asked for and of the whole
// messages (BODY.PEEK[]), each in bursts of the prefetch's 20 messages and
// in one burst. The faster whole-message fetch is the goal's reference.
void rawFetchBeside(const Dovecot& server, const std::vector<imap::PartRequest>& requests, double prefetchSeconds) {
  auto raw = rawClient(server);
  raw->select("INBOX");
  raw->fetchParts({requests.front()}, std::chrono::seconds(60));
  std::vector<imap::PartRequest> whole;
  for (const auto& request : requests) {
    if (whole.empty() || whole.back().uid != request.uid) whole.push_back({request.uid, ""});
  }
  constexpr size_t kBurstMessages = 20;
  auto timedFetch = [&](const std::vector<imap::PartRequest>& all, size_t burst) {
    auto start = SteadyClock::now();
    double cpuStart = cpuSeconds();
    size_t bodies = 0;
    for (size_t i = 0; i < all.size();) {
      // A burst ends after its 20th message, so its parts stay together.
      size_t end = i;
      for (size_t messages = 0; end < all.size() && messages < burst; ++messages) {
        std::uint32_t uid = all[end].uid;
        while (end < all.size() && all[end].uid == uid) ++end;
      }
      std::vector<imap::PartRequest> some(all.begin() + static_cast<std::ptrdiff_t>(i),
                                         all.begin() + static_cast<std::ptrdiff_t>(end));
      bodies += raw->fetchParts(some, std::chrono::seconds(600)).size();
      i = end;
    }
    return Timing{since(start), cpuSeconds() - cpuStart, bodies};
  };
  struct Runs {
    const char* label;
    const std::vector<imap::PartRequest>* requests;
    size_t burst;
    std::vector<Timing> runs;
  };
  std::vector<Runs> all = {{"raw part fetch in bursts of 20", &requests, kBurstMessages, {}},
                           {"raw part fetch in one burst", &requests, requests.size(), {}},
                           {"raw BODY.PEEK[] fetch in bursts of 20", &whole, kBurstMessages, {}},
                           {"raw BODY.PEEK[] fetch in one burst", &whole, whole.size(), {}}};
  for (int run = 0; run < kRuns; ++run) {
    for (auto& kind : all) kind.runs.push_back(timedFetch(*kind.requests, kind.burst));
  }
  for (const auto& kind : all) {
    Timing t = fastest(kind.runs);
    std::printf("%s: %zu messages in %.2f s = %.0f/s, %.2f s CPU (fastest of %d)\n", kind.label, t.items, t.wall,
                t.rate(), t.cpu, kRuns);
  }
  double prefetchRate = static_cast<double>(whole.size()) / prefetchSeconds;
  double partRate = std::max(fastest(all[0].runs).rate(), fastest(all[1].runs).rate());
  double wholeRate = std::max(fastest(all[2].runs).rate(), fastest(all[3].runs).rate());
  // No goal here: the body writer alone holds the prefetch to about a
  // quarter of a quiet raw fetch; the goal is bodies made searchable against
  // mbsync and `notmuch new`, printed beside it.
  std::printf("body prefetch at %.0f %% of the faster raw BODY.PEEK[] fetch, %.0f %% of the faster raw part fetch\n",
              100 * prefetchRate / wholeRate, 100 * prefetchRate / partRate);
}

// The prefetch against the goal in force: bodies made searchable at
// kBodiesSearchableGoal times mbsync followed by `notmuch new` on the same
// server's inbox, with the writer's share of the prefetch (as SQLite
// profiles it) and the fetch's (the raw part fetch above).
void againstMbsyncAndNotmuch(const Dovecot& server, int messages, double prefetchRate,
                             const bench::WriterStages& writer) {
  if (!bench::peersInstalled()) return;
  auto their = bench::mbsyncThenNotmuch(server, messages);
  const double pairRate = messages / their.seconds();
  std::printf("  split of the prefetch: rows %.2f s, full-text update %.2f s, %d commits %.2f s, other statements "
              "%.2f s\n",
              writer.rows, writer.fullText, writer.commits, writer.commit, writer.other);
  std::printf("  mbsync %.2f s + notmuch new %.2f s for %d messages = %.0f/s (load average %s)\n", their.mbsync,
              their.notmuch, messages, pairRate, bench::loadAverage().c_str());
  std::printf("bodies made searchable at %.1fx mbsync + notmuch new (goal >= %gx; bench_BodiesSearchable runs it in "
              "rounds)\n",
              prefetchRate / pairRate, bench::kBodiesSearchableGoal);
}

// Passes of a running session over the unchanged mailbox, through a relay
// that counts the commands. The store first gets every header the backfill
// would ever take and their bodies, so the passes only check the mailbox.
void unchangedPasses(const Dovecot& server, int messages) {
  FirstWindow filled(server);
  auto store = filled.store;
  FolderRecord inbox = filled.inbox;
  for (;;) {
    auto count = store->extent(inbox.id).count;
    filled.session.onLoop().backfill(*filled.client);
    if (store->extent(inbox.id).count == count) break;
  }
  // The parts the prefetch will fetch, for the raw fetch beside it.
  std::vector<imap::PartRequest> requests;
  for (const auto& location : store->messagesMissingBody("bench", 1'000'000)) {
    for (const auto& part : StoredPart::decodeList(location.bodyParts)) requests.push_back({location.uid, part.section});
  }
  bench::WriterStages writer{"INSERT OR REPLACE INTO body", "UPDATE message SET bodyState"};
  writer.start(*store);
  auto start = SteadyClock::now();
  double cpuStart = cpuSeconds();
  auto stored = store->extent(inbox.id).count;
  while (!store->messagesMissingBody("bench", 1).empty()) filled.session.onLoop().prefetchBodies(*filled.client);
  double took = since(start);
  bench::WriterStages::stop(*store);
  std::printf("body prefetch: bodies of all %lld stored in %.2f s = %.0f/s, %.2f s CPU\n", static_cast<long long>(stored),
              took, static_cast<double>(stored) / took, cpuSeconds() - cpuStart);
  filled.session.stop();
  rawFetchBeside(server, requests, took);
  againstMbsyncAndNotmuch(server, messages, static_cast<double>(stored) / took, writer);
  auto extent = store->extent(inbox.id);
  std::printf("stored for the passes: %lld headers, UIDs %u-%u\n", static_cast<long long>(extent.count), extent.minUID,
              extent.maxUID);

  testing::ImapTap tap(server.imapPort());
  std::mutex lock;
  std::condition_variable parked;
  int pauses = 0;
  SessionTiming timing;
  timing.pause = [&](Duration) -> Duration {
    std::lock_guard guard(lock);
    ++pauses;
    parked.notify_all();
    return std::chrono::hours(1);  // parked until woken below
  };
  auto session = std::make_shared<AccountSession>(account(tap.port(), ConnectionSecurity::plain), "alice-password",
                                                  store, [](const SyncStatus&) {}, std::make_shared<NoOutgoingWork>(),
                                                  timing);
  auto waitForPause = [&](int n) {
    std::unique_lock guard(lock);
    return parked.wait_for(guard, std::chrono::seconds(300), [&] { return pauses >= n; });
  };
  start = SteadyClock::now();
  session->start();
  if (!waitForPause(1)) throw std::runtime_error("the first pass did not end");
  printCommands("first pass of a new session (sign-in, folder list, every folder, IDLE)", tap.lines(), since(start));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the loop parks

  struct Pass {
    const char* what;
    bool full;
  };
  int expected = 1;
  for (const Pass pass : {Pass{"quick pass, unchanged mailbox", false}, Pass{"full pass, unchanged mailbox", true}}) {
    tap.clear();
    start = SteadyClock::now();
    double cpuStart = cpuSeconds();
    session->wake(pass.full);
    if (!waitForPause(++expected)) throw std::runtime_error("a pass did not end");
    double took = since(start);
    printCommands(pass.what, tap.lines(), took);
    std::printf("  (%.3f s CPU)\n", cpuSeconds() - cpuStart);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  session->stop();
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::vector<int> sizes;
  bool backfillOnly = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "backfill") {
      backfillOnly = true;
    } else {
      sizes.push_back(std::atoi(argv[i]));
    }
  }
  if (sizes.empty()) sizes = {10000, 100000};
  Log::setMinimumLevel(Log::Level::error);
  testing::TestCA::shared().trust();
  testing::KeyringSession::shared();
  testing::ScopedHome home;
  for (int messages : sizes) {
    std::printf("== %d messages ==\n", messages);
    auto server = serverWith(messages);
    if (backfillOnly) {
      backfillBesideRaw(*server, messages, kBackfillRounds);
      continue;
    }
    addAccount(*server);
    stopWhileSyncing(*server);
    backfillBesideRaw(*server, messages, kBackfillRounds);
    unchangedPasses(*server, messages);
    std::fflush(stdout);
  }
  return 0;
}
