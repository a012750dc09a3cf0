// Building a reply to all in a conversation of 200 messages, each with a
// body of a few kilobytes, many recipients and a long References chain:
// the main-thread time of AppModel::reply(all: true) from the call until
// the composer holds the new draft (target, recipients, quote, date).
//
// Usage: bench_ComposerReply
#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "bench/app/LongConversation.h"
#include "models/app/AppModel.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QtWait.h"

using namespace quillmere;
using SteadyClock = std::chrono::steady_clock;

namespace {

using bench::quantile;

constexpr int kMessages = 200;
constexpr int kRuns = 200;

std::string body(int n) {
  std::string text;
  for (int line = 0; line < 60; ++line) {
    text += "Line " + std::to_string(line) + " of message " + std::to_string(n) +
            ": about the plans for the quarter & what <comes> next.\n";
  }
  return text;
}

std::string recipients() {
  std::string json = "[";
  for (int i = 0; i < 20; ++i) {
    if (i) json += ",";
    json += R"({"name":"Person )" + std::to_string(i) + R"(","email":"p)" + std::to_string(i) + R"(@example.org"})";
  }
  return json + R"(,{"name":"Me","email":"me@example.com"}])";
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  testing::prepareHeadlessEnvironment();
  QCoreApplication application(argc, argv);
  testing::ScopedHome home;

  AppModelOptions options;
  options.directory = home.home() / "data";
  AppModel model(options);
  if (!bench::openLongConversation(model, kMessages, 20, body, recipients())) return 1;

  std::vector<double> times;
  for (int run = 0; run < kRuns; ++run) {
    model.setComposer(std::nullopt);
    auto start = SteadyClock::now();
    model.reply(/*all=*/true);
    times.push_back(std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count());
    if (!model.composer()) {
      std::fprintf(stderr, "no reply was built\n");
      return 1;
    }
  }
  std::printf("reply to all with the quote, %d-message conversation: median %.3f ms, p95 %.3f ms, max %.3f ms "
              "(goal < 10 ms)\n",
              kMessages, quantile(times, 0.5), quantile(times, 0.95), quantile(times, 1.0));
  return 0;
}
