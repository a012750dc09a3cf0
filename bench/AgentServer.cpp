// The "--mcp" agent server over the protocol, as an agent sees it: process
// start to the initialize reply (the database is not opened yet) and to the
// first tool answer (which opens it), and every tool on a 100,000-message
// mail file (search for a common word, a rare word and a sender's name;
// unread; waiting; the text of a 50-message conversation): cold, as the
// first call of a new server, and warm, p50 and p95 of repeats after it.
// Usage: bench_AgentServer [HOME]: with a folder, the mail file is kept
// there and reused by later runs (building it takes minutes).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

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
  return 0;
}
