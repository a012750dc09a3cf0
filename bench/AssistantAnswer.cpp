// Parsing a model's reply: a 12-line answer (a summary and 11 item lines,
// some with repeated or out-of-range numbers that are resolved by their
// notes) over 24 sources, p50 and p95 of many runs: once with sign-in codes
// in 3 of the sources, once with a code in every source (each named source
// then costs a full code search).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "text/AssistantAnswer.h"

using namespace quillmere;

namespace {

const Date now = Date::fromUnix(1'800'000'000);

std::vector<ThreadSummary> makeSources(int codeEvery) {
  std::vector<ThreadSummary> sources;
  for (int i = 1; i <= 24; ++i) {
    ThreadSummary t;
    t.accountID = "acct-1";
    t.threadKey = "thread-" + std::to_string(i);
    t.sender = {"Sender Number " + std::to_string(i), "sender" + std::to_string(i) + "@example.org"};
    t.subject = "Quarterly planning meeting notes, part " + std::to_string(i);
    t.snippet = "Hello team, attached are the notes from today's planning session with the budget figures and the "
                "timeline for the next release. Please review before Friday." +
                (i % codeEvery == 0 ? " Your verification code is " + std::to_string(100000 + i) : std::string());
    t.date = now.adding(-60.0 * i * i);
    t.isUnread = i % 3 == 0;
    sources.push_back(t);
  }
  return sources;
}

void run(const char* name, const std::vector<ThreadSummary>& sources) {
  std::string reply = "**SUMMARY:** Three people need an answer about the planning notes [2], and a code is waiting [4].\n";
  const char* tags[] = {"urgent", "reply", "Reply (soon)", "read", "fyi", "promo", "newsletter", "later"};
  for (int line = 0; line < 11; ++line) {
    int number = line < 8 ? line + 1 : (line == 8 ? 3 : 30 + line);  // two repeats or out of range
    reply += std::to_string(number) + " | " + tags[line % 8] + " | Sender Number " + std::to_string(line + 10) +
             " sent the planning notes with budget figures\n";
  }

  std::vector<double> micros;
  std::vector<double> cpuMicros;
  size_t items = 0;
  for (int run = 0; run < 2000; ++run) {
    timespec cpuStart{}, cpuEnd{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuStart);
    auto start = std::chrono::steady_clock::now();
    auto answer = AssistantAnswer::parse(reply, sources, now);
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuEnd);
    cpuMicros.push_back((cpuEnd.tv_sec - cpuStart.tv_sec) * 1e6 + (cpuEnd.tv_nsec - cpuStart.tv_nsec) / 1e3);
    items = answer.items.size();
  }
  std::sort(micros.begin(), micros.end());
  std::sort(cpuMicros.begin(), cpuMicros.end());
  std::printf("parse: 12-line reply over 24 sources, %s, %zu items: p50 %.1f us, p95 %.1f us; CPU time p50 %.1f us "
              "(goal: under 100 us; load average %s)\n",
              name, items, micros[micros.size() / 2], micros[micros.size() * 95 / 100], cpuMicros[cpuMicros.size() / 2],
              bench::loadAverage().c_str());
}

}  // namespace

int main() {
  run("codes in 3 sources", makeSources(8));
  run("a code in every source", makeSources(1));
}
