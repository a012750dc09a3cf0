// The "--mcp" agent server over the protocol, as an agent sees it: process
// start to the initialize reply (the database is not opened yet) and to the
// first tool answer (which opens it), and every tool on a 100,000-message
// mail file (search for a common word, a rare word and a sender's name;
// unread; waiting; the text of a 50-message conversation): cold, as the
// first call of a new server, and warm, p50 and p95 of repeats after it.
//
// Then searches for a sender, a rare word and a common word as a new process
// of each: ours (start, initialize, the search's answer, exit) beside
// `notmuch search` over a Maildir of the same messages, in alternation;
// skipped when notmuch is not installed (bench/agent-server.sh installs it).
// With $QUILLMERE_BENCH_BEFORE naming an earlier build's executable, it
// takes its turns in the same rounds. The CPU time of each process is shown
// beside the wall time, which other programs on the machine stretch.
// $QUILLMERE_BENCH_EXECUTABLE names another executable to measure as ours
// (a merged build, say) in place of this build's.
// Usage: bench_AgentServer [HOME [peer]]: with a folder, the mail file and
// the Maildir are kept there and reused by later runs (building them takes
// minutes); "peer" runs the comparison with notmuch alone.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/BenchTiming.h"
#include "platform/Settings.h"
#include "store/Store.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/MailGenerator.h"
#include "tests/support/StoreSeed.h"
#include "tests/support/TempDir.h"

using namespace quillmere;
using Steady = std::chrono::steady_clock;

namespace {

constexpr int kMessages = 100'000;
constexpr int kRuns = 40;
constexpr int kStarts = 30;

double milliseconds(Steady::time_point start) {
  return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
}

struct Spread {
  double p50 = 0;
  double p95 = 0;
};

Spread spread(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  auto at = [&](double q) { return samples[std::min(samples.size() - 1, static_cast<size_t>(q * samples.size()))]; };
  return {at(0.50), at(0.95)};
}

void report(const char* name, const std::vector<double>& samples) {
  auto s = spread(samples);
  std::printf("%-40s p50 %7.2f ms   p95 %7.2f ms   (%zu runs)\n", name, s.p50, s.p95, samples.size());
}

// A conversation of 50 messages over the last three weeks, alternating
// between a correspondent and the user, the user's reply last.
std::string addLongConversation(Store& store) {
  std::int64_t inbox = 0, sent = 0;
  for (const auto& folder : store.folders("acct-1")) {
    if (folder.role == FolderRole::inbox) inbox = folder.id;
    if (folder.role == FolderRole::sent) sent = folder.id;
  }
  double start = Date::now().secondsSince1970 - 21 * 86400;
  std::string previous;
  for (int i = 0; i < 50; ++i) {
    bool mine = i % 2 == 1;
    std::string id = "long-" + std::to_string(i) + "@bench.example";
    auto header = testing::makeHeader(900000 + i, id, mine ? "me1@example.org" : "paul@example.net",
                                      start + i * 36000, i == 0 ? "Quarterly planning" : "Re: Quarterly planning");
    if (!previous.empty()) {
      header.inReplyTo = previous;
      header.references = {"long-0@bench.example", previous};
    }
    auto row = testing::addMessage(store, "acct-1", mine ? sent : inbox, header);
    std::string body;
    while (body.size() < 2500) body += "Thanks for the notes on the plan; here is where we stand on each item. ";
    store.saveBody(row, body, "");
    previous = id;
  }
  return "acct-1|long-0@bench.example";
}

std::map<std::string, std::string> environmentFor(const std::filesystem::path& home) {
  return {{"HOME", home.string()}, {"PATH", "/usr/bin:/bin"}, {"USER", "agent"}, {"LANG", "en_US.UTF-8"}};
}

std::string request(int id, const std::string& method, nlohmann::json params) {
  return nlohmann::json{{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}}.dump() + "\n";
}

std::string mailbox(const Address& address) {
  return "\"" + address.name + "\" <" + address.email + ">";
}

std::string joined(const std::vector<std::string>& items, const char* separator) {
  std::string text;
  for (const auto& item : items) text += (text.empty() ? "" : separator) + item;
  return text;
}

// One generated message as a Maildir file holds it.
std::string rawMessage(const testing::MailGenerator::Message& message) {
  const auto& h = message.header;
  std::time_t seconds = static_cast<std::time_t>(h.date.secondsSince1970);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char date[64];
  std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S +0000", &utc);
  std::vector<std::string> to, cc;
  for (const auto& a : h.to) to.push_back(mailbox(a));
  for (const auto& a : h.cc) cc.push_back(mailbox(a));
  std::string raw = "From: " + mailbox(h.from) + "\nTo: " + joined(to, ", ") + "\n";
  if (!cc.empty()) raw += "Cc: " + joined(cc, ", ") + "\n";
  raw += "Subject: " + h.subject + "\nDate: " + date + "\nMessage-ID: " + h.messageID + "\n";
  if (h.inReplyTo) raw += "In-Reply-To: " + *h.inReplyTo + "\n";
  if (!h.references.empty()) raw += "References: " + joined(h.references, " ") + "\n";
  return raw + "MIME-Version: 1.0\nContent-Type: text/plain; charset=utf-8\n\n" + message.body + "\n";
}

// The generator's messages (as MailGenerator::populate stores them) in a
// Maildir indexed by `notmuch new`, once; returns the environment that
// points notmuch at it.
std::map<std::string, std::string> notmuchMailFor(const std::filesystem::path& home) {
  const auto root = home / "notmuch";
  const auto mail = root / "mail";
  const auto config = root / "config";
  std::map<std::string, std::string> environment = {
      {"HOME", home.string()}, {"PATH", "/usr/bin:/bin"}, {"LANG", "en_US.UTF-8"}, {"NOTMUCH_CONFIG", config.string()}};
  if (std::filesystem::exists(root / "ready")) return environment;
  std::filesystem::remove_all(root);
  for (const char* sub : {"cur", "new", "tmp"}) std::filesystem::create_directories(mail / sub);
  std::ofstream(config) << "[database]\npath=" << mail.string() << "\n[user]\nname=Me\nprimary_email=me1@example.org\n"
                        << "[new]\ntags=unread;inbox;\n[maildir]\nsynchronize_flags=true\n";
  auto start = Steady::now();
  testing::MailGenerator generator;
  for (int done = 0; done < kMessages;) {
    auto batch = generator.next(std::min(400, kMessages - done));
    for (const auto& message : batch) {
      std::ofstream(mail / "cur" / (std::to_string(done++) + ".bench:2,S")) << rawMessage(message);
    }
  }
  testing::ChildProcess indexing("/usr/bin/notmuch", {"new", "--quiet"}, environment);
  auto indexed = indexing.finish(std::chrono::hours(1));
  if (!indexed || indexed->exitStatus != 0) {
    std::fprintf(stderr, "notmuch new failed: %s\n", indexed ? indexed->errors.c_str() : "timed out");
    return {};
  }
  std::ofstream(root / "ready") << "\n";
  std::printf("built and indexed a %d-message Maildir in %.1f s\n", kMessages, milliseconds(start) / 1000);
  return environment;
}

// The CPU time (user and system) of the children waited for so far.
double childrenCPUMilliseconds() {
  rusage used{};
  getrusage(RUSAGE_CHILDREN, &used);
  auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
  return ms(used.ru_utime) + ms(used.ru_stime);
}

// One program's figures for a kind of search: wall time to its answer and
// to its exit, and the CPU time its process used.
struct Runs {
  std::vector<double> toAnswer, toExit, cpu;
};

// Searches for a sender, a rare word and a common word, each from a new
// process of each program, taking turns in rotating order; both programs
// print the 20 newest conversations. With $QUILLMERE_BENCH_BEFORE, an
// earlier build's executable takes its turns in the same rounds.
bool compareWithNotmuch(const std::filesystem::path& home) {
  if (!std::filesystem::exists("/usr/bin/notmuch")) {
    std::printf("notmuch is not installed: no peer figures (bench/agent-server.sh installs it)\n");
    return true;
  }
  auto notmuch = notmuchMailFor(home);
  if (notmuch.empty()) return false;
  const char* beforeVariable = std::getenv("QUILLMERE_BENCH_BEFORE");
  const std::string before = beforeVariable ? beforeVariable : "";
  const char* oursVariable = std::getenv("QUILLMERE_BENCH_EXECUTABLE");
  const std::string oursExecutable = oursVariable ? oursVariable : QUILLMERE_EXECUTABLE;
  const std::string sender = testing::MailGenerator::frequentSenderName();
  struct Kind {
    const char* name;
    std::string query;
  };
  const std::vector<Kind> kinds = {{"sender", "from:\"" + sender + "\""},
                                   {"rare word", testing::MailGenerator::rareWord()},
                                   {"common word", testing::MailGenerator::commonWord()}};
  auto ours = [&](const std::string& executable, const std::string& query, Runs& runs) {
    const double cpuBefore = childrenCPUMilliseconds();
    auto start = Steady::now();
    testing::ChildProcess server(executable, {"--mcp"}, environmentFor(home));
    server.write(request(1, "initialize", {{"protocolVersion", "2025-06-18"}}));
    if (!server.readLine()) return false;
    server.write(request(2, "tools/call", {{"name", "search_mail"}, {"arguments", {{"query", query}}}}));
    auto line = server.readLine(std::chrono::seconds(60));
    const double answer = milliseconds(start);
    if (!line || line->find("\"isError\":false") == std::string::npos) return false;
    auto finished = server.finish();
    if (!finished || finished->exitStatus != 0) return false;
    runs.toExit.push_back(milliseconds(start));
    runs.toAnswer.push_back(answer);
    runs.cpu.push_back(childrenCPUMilliseconds() - cpuBefore);
    return true;
  };
  auto theirs = [&](const std::string& query, Runs& runs) {
    const double cpuBefore = childrenCPUMilliseconds();
    auto start = Steady::now();
    testing::ChildProcess search("/usr/bin/notmuch", {"search", "--limit=20", query}, notmuch);
    auto finished = search.finish();
    if (!finished || finished->exitStatus != 0 || finished->output.empty()) {
      std::fprintf(stderr, "notmuch search %s failed: %s\n", query.c_str(),
                   finished ? finished->errors.c_str() : "timed out");
      return false;
    }
    runs.toExit.push_back(milliseconds(start));
    runs.cpu.push_back(childrenCPUMilliseconds() - cpuBefore);
    return true;
  };
  auto reportRuns = [](const char* name, const Runs& runs, bool answers) {
    if (answers) report((std::string("  ") + name + ", start to answer").c_str(), runs.toAnswer);
    report((std::string("  ") + name + ", start to exit").c_str(), runs.toExit);
    report((std::string("  ") + name + ", CPU (user+sys)").c_str(), runs.cpu);
  };
  for (const auto& kind : kinds) {
    Runs warmUp;
    ours(oursExecutable, kind.query, warmUp);  // both files' pages in the page cache
    if (!before.empty()) ours(before, kind.query, warmUp);
    theirs(kind.query, warmUp);
    Runs oursRuns, beforeRuns, theirsRuns;
    const int programs = before.empty() ? 2 : 3;
    const std::string loadAtStart = bench::loadAverage();
    for (int i = 0; i < kStarts; ++i) {
      for (int turn = 0; turn < programs; ++turn) {
        const int program = (turn + i) % programs;
        bool done = program == 0   ? ours(oursExecutable, kind.query, oursRuns)
                    : program == 1 ? theirs(kind.query, theirsRuns)
                                   : ours(before, kind.query, beforeRuns);
        if (!done) {
          std::fprintf(stderr, "no answer to %s (program %d)\n", kind.query.c_str(), program);
          return false;
        }
      }
    }
    std::printf("\n%s search %s from a new process (taking turns; load average %s at the start, %s at the end):\n",
                kind.name, kind.query.c_str(), loadAtStart.c_str(), bench::loadAverage().c_str());
    reportRuns(oursVariable ? "quillmere --mcp (QUILLMERE_BENCH_EXECUTABLE)" : "quillmere --mcp", oursRuns, true);
    if (!before.empty()) reportRuns("before (QUILLMERE_BENCH_BEFORE)", beforeRuns, true);
    reportRuns("notmuch search --limit=20", theirsRuns, false);
    const double theirs50 = spread(theirsRuns.toExit).p50;
    std::printf("  goal: ours to exit under 0.6 of notmuch's: p50 %.2f of notmuch's (CPU %.2f)", spread(oursRuns.toExit).p50 / theirs50,
                spread(oursRuns.cpu).p50 / spread(theirsRuns.cpu).p50);
    if (!before.empty())
      std::printf("; before %.2f (CPU %.2f)", spread(beforeRuns.toExit).p50 / theirs50,
                  spread(beforeRuns.cpu).p50 / spread(theirsRuns.cpu).p50);
    std::printf("\n");
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  testing::TempDir temporary("quillmere-bench-agent");
  std::filesystem::path home = argc > 1 ? std::filesystem::path(argv[1]) : temporary.path();
  auto databasePath = home / ".local/share/Quillmere/mail.sqlite";
  std::string longThread = "acct-1|long-0@bench.example";
  if (!std::filesystem::exists(databasePath)) {
    auto start = Steady::now();
    Store store(databasePath);
    testing::MailGenerator::populate(store, kMessages);
    addLongConversation(store);
    std::printf("built a %d-message mail file in %.1f s\n", kMessages, milliseconds(start) / 1000);
  }
  { Store current(databasePath); }  // a kept file gets the application's newer migrations
  Settings(home / ".config/Quillmere/settings.json").set("mcpEnabled", true);
  if (argc > 2 && std::string(argv[2]) == "peer") return compareWithNotmuch(home) ? 0 : 1;

  std::vector<double> starts;
  std::vector<double> firstAnswers;
  for (int i = 0; i < kStarts; ++i) {
    auto start = Steady::now();
    testing::ChildProcess server(QUILLMERE_EXECUTABLE, {"--mcp"}, environmentFor(home));
    server.write(request(1, "initialize", {{"protocolVersion", "2025-06-18"}}));
    if (!server.readLine()) {
      std::fprintf(stderr, "no initialize reply\n");
      return 1;
    }
    starts.push_back(milliseconds(start));
    server.write(request(2, "tools/call", {{"name", "list_waiting"}, {"arguments", nlohmann::json::object()}}));
    if (!server.readLine(std::chrono::seconds(60))) {
      std::fprintf(stderr, "no first tool answer\n");
      return 1;
    }
    firstAnswers.push_back(milliseconds(start));
    server.finish();
  }
  report("start to initialize reply (no database)", starts);
  report("start to first list_waiting answer", firstAnswers);

  struct Call {
    const char* name;
    const char* tool;
    nlohmann::json arguments;
  };
  std::vector<Call> calls = {
      {"search_mail common word", "search_mail", {{"query", testing::MailGenerator::commonWord()}}},
      {"search_mail rare word", "search_mail", {{"query", testing::MailGenerator::rareWord()}}},
      {"search_mail from: with a name", "search_mail",
       {{"query", std::string("from:\"") + testing::MailGenerator::frequentSenderName() + "\""}}},
      {"list_unread", "list_unread", nlohmann::json::object()},
      {"list_unread people_only", "list_unread", {{"people_only", true}}},
      {"list_waiting", "list_waiting", nlohmann::json::object()},
      {"read_thread of 50 messages", "read_thread", {{"id", longThread}}},
  };
  for (const auto& call : calls) {
    // A new server per tool: its first call opens the database and meets
    // cold caches; the repeats after it are the warm figures.
    testing::ChildProcess server(QUILLMERE_EXECUTABLE, {"--mcp"}, environmentFor(home));
    server.write(request(1, "initialize", {{"protocolVersion", "2025-06-18"}}));
    if (!server.readLine()) {
      std::fprintf(stderr, "no initialize reply\n");
      return 1;
    }
    int id = 2;
    double cold = 0;
    std::vector<double> warm;
    size_t length = 0;
    for (int i = 0; i <= kRuns; ++i) {
      auto start = Steady::now();
      server.write(request(id++, "tools/call", {{"name", call.tool}, {"arguments", call.arguments}}));
      auto line = server.readLine(std::chrono::seconds(60));
      double took = milliseconds(start);
      if (!line) {
        std::fprintf(stderr, "%s: no reply\n", call.name);
        return 1;
      }
      auto result = nlohmann::json::parse(*line)["result"];
      if (result["isError"].get<bool>()) {
        std::fprintf(stderr, "%s: %s\n", call.name, result["content"][0]["text"].get<std::string>().c_str());
        return 1;
      }
      length = result["content"][0]["text"].get<std::string>().size();
      if (i == 0) {
        cold = took;
      } else {
        warm.push_back(took);
      }
    }
    char label[96];
    std::snprintf(label, sizeof label, "%s (%zu bytes)", call.name, length);
    auto w = spread(warm);
    std::printf("%-40s cold %7.2f ms   warm p50 %7.2f ms   p95 %7.2f ms   (%zu runs)\n", label, cold, w.p50, w.p95,
                warm.size());
    server.finish();
  }
  return compareWithNotmuch(home) ? 0 : 1;
}
