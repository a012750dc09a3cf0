// The assistant's retrieval on a generated store of 100,000 messages: each
// sample question's whole retrieval, and apart from it the whole-store read
// of the people conversations that every retrieval makes, read once (the
// first question pays for it) and kept until a commit; p50 and p95 of the
// wall time, the p95 of the thread's CPU time (what others sharing the
// machine stretch less) and the load average beside each question.
//
// Usage: bench_AssistantRetrieval [store-file]   (an existing file is reused)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "assistant/Retrieval.h"
#include "bench/BenchTiming.h"
#include "store/Store.h"
#include "tests/support/MailGenerator.h"
#include "tests/support/TempDir.h"

using namespace quillmere;

namespace {

constexpr int kRuns = 20;

void report(const char* name, const std::function<size_t()>& call) {
  std::vector<double> ms;
  std::vector<double> cpu;
  size_t count = 0;
  for (int run = 0; run < kRuns; ++run) {
    const double startCPU = bench::threadCPUMilliseconds();
    auto start = std::chrono::steady_clock::now();
    count = call();
    ms.push_back(bench::millisecondsSince(start));
    cpu.push_back(bench::threadCPUMilliseconds() - startCPU);
  }
  std::sort(ms.begin(), ms.end());
  std::sort(cpu.begin(), cpu.end());
  std::printf("  %-46s %6zu  p50 %7.2f ms  p95 %7.2f ms  CPU p95 %7.2f ms  load %s\n", name, count, ms[ms.size() / 2],
              ms[ms.size() * 95 / 100], cpu[cpu.size() * 95 / 100], bench::loadAverage().c_str());
}

}  // namespace

int main(int argc, char** argv) {
  testing::TempDir dir;
  std::filesystem::path file = argc > 1 ? std::filesystem::path(argv[1]) : dir.path() / "mail.sqlite";
  if (!std::filesystem::exists(file)) {
    auto start = std::chrono::steady_clock::now();
    Store store(file);
    testing::MailGenerator::populate(store, 100'000);
    std::printf("generated %s in %.1f s\n", file.c_str(), std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  Store store(file);
  // The generated mail spans years: ask as if just after its newest message.
  ThreadQuery newest(ThreadQuery::Scope::role(FolderRole::inbox), std::nullopt, false, SearchQuery(), std::nullopt, 1);
  auto latest = store.threads(newest, Date::now());
  Date now = latest.empty() ? Date::now() : latest.front().date.adding(3600);
  Calendar calendar("UTC", Calendar::kMonday, "en_US");

  auto first = std::chrono::steady_clock::now();
  const size_t people = store.sharedPeopleThreadIDs()->size();
  std::printf("people conversations read: %zu in %.2f ms\n", people,
              std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - first).count());
  std::printf("retrieveThreads on 100,000 messages, %d runs (goal: under 100 ms per question, p95)\n", kRuns);
  std::printf("  %-46s %6s\n", "question", "rows");
  for (const char* question : {"Any newsletters today?", "What's new?", "Anything from last week?",
                               "Emails about the invoice from last week", "Who hasn't replied to me?",
                               "Anything about the meeting or the zeppelin?", "Anything in the last 10 days?"}) {
    report(question, [&] { return AssistantRules::retrieveThreads(question, store, 24, now, calendar).sources.size(); });
  }
  std::printf("of which the people conversations, kept and shared (Store::sharedPeopleThreadIDs):\n");
  report("sharedPeopleThreadIDs", [&] { return store.sharedPeopleThreadIDs()->size(); });
}
