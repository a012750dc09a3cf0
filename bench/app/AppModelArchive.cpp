// Archiving a 200-message conversation from the list: the main thread's
// time in AppModel::move (the rows chosen, the neighbour selected, the store
// move, the nudge and the Undo toast), and in the Undo that puts it back.
// The account points at a closed local port, so its engine runs and fails
// at once.
//
// Usage: bench_AppModelArchive
#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench/AppBenchDatabase.h"
#include "bench/BenchTiming.h"
#include "models/app/AppModel.h"
#include "models/base/Background.h"
#include "store/Store.h"
#include "tests/support/StoreRows.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QtWait.h"

using namespace quillmere;
using bench::millisecondsSince;
using bench::quantile;
using bench::SteadyClock;

namespace {

constexpr int kMessages = 200;
constexpr int kRuns = 50;

// One account with an inbox holding one conversation of 200 messages and a
// second, short one (the neighbour), and an archive.
void populate(const std::filesystem::path& file) {
  Store store(file);
  testing::addTestAccount(store, "acct", "me@example.com");
  auto account = store.accounts().front();
  account.imapHost = "127.0.0.1";
  account.imapPort = 1;
  store.saveAccount(account);
  auto inbox = testing::addTestFolder(store, "acct", "INBOX", FolderRole::inbox);
  testing::addTestFolder(store, "acct", "Archive", FolderRole::archive);
  double date = 1'700'000'000;
  for (int i = 0; i < kMessages; ++i) {
    testing::addTestMessage(store, {.folderID = inbox, .threadKey = "long", .subject = "A long conversation",
                                    .date = date + i});
  }
  testing::addTestMessage(store, {.folderID = inbox, .threadKey = "short", .subject = "Another", .date = date - 60});
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  testing::prepareHeadlessEnvironment();
  QCoreApplication application(argc, argv);
  testing::TempDir home("quillmere-bench");
  bench::useBenchHome(home);
  populate(home / "data" / "mail.sqlite");

  std::vector<double> moves, undos;
  {
    AppModelOptions options;
    options.directory = home / "data";
    AppModel model(options);
    model.setInboxSplit(InboxSplit::all);
    auto shown = [&] {
      return std::find_if(model.threads().begin(), model.threads().end(),
                          [](const ThreadSummary& thread) { return thread.threadKey == "long"; });
    };
    for (int run = 0; run < kRuns; ++run) {
      if (!testing::waitUntil([&] { return shown() != model.threads().end(); }, std::chrono::seconds(30))) {
        std::fprintf(stderr, "the conversation is not listed\n");
        return 1;
      }
      ThreadSummary thread = *shown();
      if (thread.messageCount != kMessages) {
        std::fprintf(stderr, "the conversation holds %d messages\n", thread.messageCount);
        return 1;
      }
      model.setSelectedThreadID(thread.id());
      // Lets the list's work on the last Undo (one commit per row) settle,
      // as it has long before a user archives again.
      testing::processEventsFor(std::chrono::milliseconds(300));
      auto start = SteadyClock::now();
      model.move(thread, FolderRole::archive, "Archived", "archivebox.fill", Tone::accent);
      moves.push_back(millisecondsSince(start));
      if (!model.hasToastAction()) {
        std::fprintf(stderr, "no Undo was offered\n");
        return 1;
      }
      if (!testing::waitUntil([&] { return shown() == model.threads().end(); }, std::chrono::seconds(30))) return 1;
      start = SteadyClock::now();
      model.runToastAction();
      undos.push_back(millisecondsSince(start));
    }
  }
  Background::waitUntilIdle(std::chrono::seconds(30));
  std::printf("archiving a %d-message conversation, main thread (%d runs): p50 %.2f ms, p95 %.2f ms, max %.2f ms "
              "(goal < 10 ms)\n",
              kMessages, kRuns, quantile(moves, 0.5), quantile(moves, 0.95), quantile(moves, 1));
  std::printf("its Undo, main thread: p50 %.2f ms, p95 %.2f ms\n", quantile(undos, 0.5), quantile(undos, 0.95));
  return 0;
}
