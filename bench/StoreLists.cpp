// The list reads on a generated store of 100,000 messages (two accounts, most
// mail in the inboxes): inbox list, a folder list, counts, the waiting list
// and searches of all the mail (a search covers every folder, whatever
// mailbox is shown): a rare and a common word, each also by its first letter
// as typed, and a sender. p50 and p95 over repeated runs; beside each, the
// same statements run by the sqlite3 shell on the same file, and the CPU
// time our read took on its thread.
//
// Usage: bench_StoreLists [store-file [read]]   (an existing file is reused;
// with a read's name or part of it, only the reads whose names contain it)
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "store/Store.h"
#include "tests/support/MailGenerator.h"
#include "tests/support/TempDir.h"

using namespace quillmere;

namespace {

constexpr int kRuns = 40;
constexpr int kShellRuns = 10;

struct Figures {
  double p50 = 0, p95 = 0;
};

Figures percentiles(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  auto at = [&](double q) { return ms[std::min(ms.size() - 1, static_cast<size_t>(q * static_cast<double>(ms.size())))]; };
  return {at(0.50), at(0.95)};
}

int traceStatement(unsigned, void* context, void* statement, void*) {
  auto* statements = static_cast<std::vector<std::string>*>(context);
  char* expanded = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
  if (expanded) {
    std::string text = expanded;
    if (text.rfind("BEGIN", 0) != 0 && text.rfind("COMMIT", 0) != 0) statements->push_back(text);
    sqlite3_free(expanded);
  }
  return 0;
}

// The statements one call runs, with their arguments written in. A single
// thread always gets the same pooled reader back, so tracing it catches them.
std::vector<std::string> statementsOf(Store& store, const std::function<void()>& call) {
  std::vector<std::string> statements;
  store.writer().read([&](sql::Connection& c) { sqlite3_trace_v2(c.handle(), SQLITE_TRACE_STMT, traceStatement, &statements); });
  call();
  store.writer().read([&](sql::Connection& c) { sqlite3_trace_v2(c.handle(), 0, nullptr, nullptr); });
  statements.erase(std::remove_if(statements.begin(), statements.end(),
                                  [](const std::string& s) { return s.find("sqlite_trace") != std::string::npos; }),
                   statements.end());
  return statements;
}

// Runs the statements in the sqlite3 shell with its timer and adds up the
// real time of each run.
Figures shellFigures(const std::filesystem::path& file, const std::vector<std::string>& statements, const std::filesystem::path& dir) {
  auto script = dir / "statements.sql";
  {
    std::ofstream out(script);
    out << ".timer on\n.output /dev/null\n";
    for (const auto& s : statements) out << s << ";\n";
  }
  std::vector<double> totals;
  for (int run = 0; run < kShellRuns; ++run) {
    std::string command = "sqlite3 -readonly '" + file.string() + "' < '" + script.string() + "' 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    double total = 0;
    char line[4096];
    while (pipe && fgets(line, sizeof line, pipe.get())) {
      double real = 0;
      if (std::sscanf(line, "Run Time: real %lf", &real) == 1) total += real * 1000;
    }
    totals.push_back(total);
  }
  return percentiles(totals);
}

}  // namespace

int main(int argc, char** argv) {
  testing::TempDir dir("quillmere-bench");
  std::filesystem::path file = argc > 1 ? std::filesystem::path(argv[1]) : dir / "mail.sqlite";
  if (!std::filesystem::exists(file)) {
    auto start = std::chrono::steady_clock::now();
    Store store(file);
    testing::MailGenerator::populate(store, 100'000);
    std::printf("generated %s in %.1f s\n", file.c_str(), std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  Store store(file);
  auto count = [&](const char* sql) { return store.writer().read([&](sql::Connection& c) { return *c.int64(sql); }); };
  // The unread share is a real inbox's (about one message in seven): the
  // counts read every unread row.
  std::printf("messages: %lld, in inboxes: %lld, conversations: %lld, unread inbox and junk rows: %lld\n",
              static_cast<long long>(count("SELECT COUNT(*) FROM message")),
              static_cast<long long>(count("SELECT COUNT(*) FROM message m JOIN folder f ON f.id = m.folderId WHERE f.role = 'inbox'")),
              static_cast<long long>(count("SELECT COUNT(*) FROM (SELECT DISTINCT accountId, threadKey FROM message)")),
              static_cast<long long>(count("SELECT COUNT(*) FROM message m JOIN folder f ON f.id = COALESCE(m.pendingFolderId, m.folderId) "
                                           "WHERE m.seen = 0 AND f.role IN ('inbox', 'junk')")));

  Date now = Date::fromUnix(1'700'000'000);
  Calendar calendar("UTC", Calendar::kMonday, "en_US");
  auto list = [&](ThreadQuery::Scope scope, const std::string& search = "") {
    return ThreadQuery(scope, std::nullopt, false, SearchQuery::parse(search, now, calendar), std::nullopt, 300);
  };
  // A query with a search ignores its scope: it searches all the mail.
  auto search = [&](const std::string& words) { return list(ThreadQuery::Scope::role(FolderRole::inbox), words); };
  struct Case {
    const char* name;
    const char* goal;
    std::function<size_t()> run;
  };
  std::vector<Case> cases = {
      {"inbox list (limit 300)", "< 20 ms", [&] { return store.threads(list(ThreadQuery::Scope::role(FolderRole::inbox)), now).size(); }},
      {"archive list (limit 300)", "", [&] { return store.threads(list(ThreadQuery::Scope::role(FolderRole::archive)), now).size(); }},
      {"counts", "< 30 ms", [&] { return static_cast<size_t>(store.counts(std::nullopt, now).inboxUnreadByCategory.size()); }},
      {"waiting list", "", [&] { return store.threads(list(ThreadQuery::Scope::waiting()), Date::fromUnix(1'694'000'000)).size(); }},
      {"search all mail: common word", "reported",
       [&] { return store.threads(search(testing::MailGenerator::commonWord()), now).size(); }},
      {"search all mail: rare word", "< 50 ms",
       [&] { return store.threads(search(testing::MailGenerator::rareWord()), now).size(); }},
      // The first letters typed: a prefix that most of the mail holds.
      {"search all mail: rare word's first letter", "< 50 ms",
       [&] { return store.threads(search(std::string(testing::MailGenerator::rareWord()).substr(0, 1)), now).size(); }},
      {"search all mail: common word's first letter", "< 100 ms",
       [&] { return store.threads(search(std::string(testing::MailGenerator::commonWord()).substr(0, 1)), now).size(); }},
      {"search all mail: from: name", "< 50 ms", [&] { return store.threads(search("from:olivia"), now).size(); }},
  };
  // The CPU time the read took on this thread beside its wall time: on a
  // machine shared with other work the wall time also holds the waits for a
  // core, which the goal is not about.
  std::printf("(load average %s)\n", bench::loadAverage().c_str());
  std::printf("%-30s %6s %9s %9s %9s   %-16s %9s %9s\n", "read", "rows", "p50 ms", "p95 ms", "CPU p50", "goal",
              "shell p50", "shell p95");
  const std::string only = argc > 2 ? argv[2] : "";
  for (const auto& c : cases) {
    if (std::string(c.name).find(only) == std::string::npos) continue;
    size_t rows = c.run();  // warm the caches once
    std::vector<double> ms, cpu;
    for (int run = 0; run < kRuns; ++run) {
      auto start = std::chrono::steady_clock::now();
      const double cpuStart = bench::threadCPUMilliseconds();
      c.run();
      ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      cpu.push_back(bench::threadCPUMilliseconds() - cpuStart);
    }
    auto ours = percentiles(ms);
    auto shell = shellFigures(file, statementsOf(store, [&] { c.run(); }), dir.path());
    std::printf("%-30s %6zu %9.2f %9.2f %9.2f   %-16s %9.2f %9.2f\n", c.name, rows, ours.p50, ours.p95,
                percentiles(cpu).p50, c.goal, shell.p50, shell.p95);
  }
}
