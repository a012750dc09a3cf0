// Building a reply to all in a conversation of 200 messages, each with a
// body of a few kilobytes, many recipients and a long References chain:
// the main-thread time of AppModel::reply(all: true) from the call until
// the composer holds the new draft (target, recipients, quote, date).
//
// Usage: bench_ComposerReply
#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "models/app/AppModel.h"
#include "store/Store.h"
#include "tests/support/StoreRows.h"
#include "tests/support/StoreSeed.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QtWait.h"

using namespace quillmere;
using SteadyClock = std::chrono::steady_clock;

namespace {

constexpr int kMessages = 200;
constexpr int kRuns = 200;

double quantile(std::vector<double> values, double q) {
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<size_t>(q * static_cast<double>(values.size())))];
}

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
  Store& store = *model.store();
  testing::addTestAccount(store, "acct", "me@example.com");
  auto inbox = testing::addTestFolder(store, "acct", "INBOX", FolderRole::inbox);
  const double now = Date::now().secondsSince1970;
  for (int n = 0; n < kMessages; ++n) {
    testing::TestMessage message;
    message.folderID = inbox;
    message.threadKey = "thread";
    message.messageID = "<m" + std::to_string(n) + "@example.org>";
    message.fromName = "Person " + std::to_string(n % 20);
    message.fromEmail = "p" + std::to_string(n % 20) + "@example.org";
    message.toJSON = recipients();
    message.date = now - (kMessages - n) * 600.0;
    auto row = testing::addTestMessage(store, message);
    store.saveBody(row, body(n), "");
  }
  model.setInboxSplit(InboxSplit::all);
  model.reload(false);
  if (!testing::waitUntil([&] { return !model.threads().empty() && !model.accounts().empty(); })) {
    std::fprintf(stderr, "the conversation did not arrive\n");
    return 1;
  }
  model.setSelectedThreadID(model.threads().front().id());
  if (!testing::waitUntil([&] { return model.messages().size() == kMessages; })) {
    std::fprintf(stderr, "the messages did not arrive\n");
    return 1;
  }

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
