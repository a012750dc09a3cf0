// Times the command palette in the running application (offscreen) over
// 100,000 messages in 20 accounts with 1,000 user folders:
// - one keystroke: the list built from the model, filtered and the search
//   entry parsed, with its rows for the view (goal under 2 ms);
// - Ctrl+K, pressed through the window system's key path as a user's key
//   is (the View menu's shortcut), until the palette's first frame is drawn
//   (goal under 50 ms);
// - running the search entry until the first frame that shows the new list
//   is swapped (goal under 50 ms), ten runs of each of five searches, with
//   each search's figures and the time its list reached the model, and the
//   main thread's CPU time over the same span (the work, which a busy
//   machine stretches less than the wall clock).
// Prints milliseconds: median, 95th percentile and worst, and the load average.
//
//   bench_CommandPalette [FOLDER]   (a folder with a prepared mail.sqlite is reused)
//
// Under `valgrind --tool=callgrind --collect-atstart=no` only the main
// thread's instructions in the searches' spans (entry run to the new list
// swapped) are counted.
#include <QApplication>
#include <QQuickWindow>
#include <QTest>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/QuillmereApp.h"
#include "bench/AppBenchDatabase.h"
#include "bench/AppFrames.h"
#include "bench/BenchTiming.h"
#include "bench/CallgrindSpan.h"
#include "models/app/AppModel.h"
#include "models/list/ThreadTableModel.h"
#include "models/palette/CommandPaletteModel.h"
#include "tests/support/MailGenerator.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QtWait.h"
#include "views/web/WebEngineModule.h"

namespace {

using namespace std::chrono_literals;
using quillmere::bench::awaitFrame;
using quillmere::bench::millisecondsSince;
using quillmere::bench::printFigures;
using quillmere::bench::quantile;
using quillmere::bench::SteadyClock;
using quillmere::bench::threadCPUMilliseconds;

constexpr int kAccounts = 20;
constexpr int kFolders = 1000;

// 100,000 messages in 20 accounts, 50 user folders each, the accounts
// pointed at a closed port.
void populate(const std::filesystem::path& path) {
  if (std::filesystem::exists(path)) return;
  quillmere::Store store(path);
  quillmere::testing::MailGenerator::populate(store, 100'000, 42, kAccounts);
  int made = 0;
  for (auto account : store.accounts()) {
    account.imapHost = "127.0.0.1";
    account.imapPort = 1;
    store.saveAccount(account);
    std::vector<std::pair<std::string, quillmere::FolderRole>> folders;
    for (int i = 0; i < kFolders / kAccounts; ++i, ++made)
      folders.emplace_back("Clients/Client " + std::to_string(made), quillmere::FolderRole::other);
    // Keep the folders the generator made.
    for (const auto& folder : store.folders(account.id)) folders.emplace_back(folder.path, folder.role);
    store.saveFolders(account.id, folders);
  }
}

quillmere::CommandPaletteModel* paletteIn(QQuickWindow* window) {
  return window->findChild<quillmere::CommandPaletteModel*>();
}

}  // namespace

int main(int argc, char** argv) {
  quillmere::testing::prepareHeadlessEnvironment();
  quillmere::WebEngineModule::prepareApplication();
  QApplication application(argc, argv);
  quillmere::testing::TempDir home;
  quillmere::bench::useBenchHome(home);
  const std::filesystem::path folder = argc > 1 ? std::filesystem::path(argv[1]) : home / "data";
  std::filesystem::create_directories(folder);
  populate(folder / "mail.sqlite");

  quillmere::AppModelOptions options;
  options.directory = folder;
  quillmere::QuillmereApp app(options, quillmere::LaunchSteps{});
  quillmere::AppModel& model = app.model();
  QQuickWindow* window = app.mainWindow();
  if (!quillmere::testing::waitUntil([&] { return model.userFolders().size() >= kFolders && !model.threads().empty(); },
                                     60s)) {
    std::fprintf(stderr, "The model did not load its folders.\n");
    return 1;
  }
  awaitFrame(window);
  std::printf("%zu accounts, %zu user folders, %zu conversations listed\n", model.accounts().size(),
              model.userFolders().size(), model.threads().size());
  // The open conversation's messages load and draw before the first
  // opening, which would otherwise time the reader's rows too.
  model.setSelectedThreadID(model.threads().front().id());
  if (!quillmere::testing::waitUntil([&] { return !model.messages().empty(); }, 10s)) {
    std::fprintf(stderr, "The open conversation showed no messages.\n");
    return 1;
  }
  awaitFrame(window);
  quillmere::testing::processEventsFor(500ms);
  // Window shortcuts reach the focused window only.
  window->requestActivate();
  quillmere::testing::waitUntil([&] { return window->isActive(); }, 5s);

  // Ctrl+K to the first frame, and the keystrokes while it is open.
  std::vector<double> opening;
  std::vector<double> keystrokes;
  const std::vector<std::string> typed = {"g", "go", "go ", "go t", "go to", "c", "cl", "client 9", "from:olivia",
                                          "arch", "zeppelin", "is:unread after:2024-01-01", "mark", "x"};
  for (int run = 0; run < 20; ++run) {
    const auto start = SteadyClock::now();
    QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
    if (!model.isPaletteOpen() || !awaitFrame(window) || !paletteIn(window)) {
      std::fprintf(stderr, "The palette drew no frame.\n");
      return 1;
    }
    opening.push_back(millisecondsSince(start));
    auto* palette = paletteIn(window);
    for (const auto& text : typed) {
      const auto key = SteadyClock::now();
      palette->setQuery(QString::fromStdString(text));
      keystrokes.push_back(millisecondsSince(key));
    }
    QTest::keyClick(window, Qt::Key_K, Qt::ControlModifier);
    quillmere::testing::processEventsFor(250ms);  // faded out and gone
    if (model.isPaletteOpen()) {
      std::fprintf(stderr, "Ctrl+K did not close the palette.\n");
      return 1;
    }
  }

  // The search entry run until the new list is drawn, each kind of search
  // ten times in turn; the time the model took the list is kept apart.
  std::vector<double> searching, searchingCPU;
  const std::vector<std::string> searches = {quillmere::testing::MailGenerator::commonWord(),
                                             quillmere::testing::MailGenerator::rareWord(), "budget", "report",
                                             "from:olivia"};
  std::vector<std::vector<double>> drawnPerSearch(searches.size()), deliveredPerSearch(searches.size());
  for (int run = 0; run < 10 * static_cast<int>(searches.size()); ++run) {
    const size_t kind = static_cast<size_t>(run) % searches.size();
    auto* table = window->findChild<quillmere::ThreadTableModel*>();
    if (!table) {
      std::fprintf(stderr, "The window has no conversation table.\n");
      return 1;
    }
    // The inbox comes back read to its limit and in the table before the
    // next search: a slow run (under valgrind) would otherwise still be
    // taking it in during the next span.
    const qint64 searched = model.version();
    const bool wasSearching = !model.searchText().empty();
    model.setSearchText("");
    if (!quillmere::testing::waitUntil([&] {
          return (!wasSearching || model.version() > searched) &&
                 (model.isListComplete() || static_cast<int>(model.threads().size()) >= model.listLimit()) &&
                 table->parentValue().version == model.version();
        }, 10s)) {
      std::fprintf(stderr, "The inbox did not come back.\n");
      return 1;
    }
    quillmere::testing::processEventsFor(200ms);
    model.setIsPaletteOpen(true);
    awaitFrame(window);
    auto* palette = paletteIn(window);
    palette->setQuery(QString::fromStdString(searches[kind]));
    const qint64 before = model.version();
    int entry = 0;
    for (size_t i = 0; i < palette->commands().size(); ++i)
      if (palette->commands()[i]->id == "search") entry = static_cast<int>(i);
    // The first frame swapped after the table took the new list. The event
    // loop that delivers the list often draws it too, so a frame asked for
    // afterwards would count one frame more than the user waits.
    bool listSynced = false;
    std::optional<double> drawn, drawnCPU;
    const auto synced = QObject::connect(window, &QQuickWindow::beforeSynchronizing, window, [&] {
      if (table->parentValue().version > before) listSynced = true;
    }, Qt::DirectConnection);
    std::optional<double> delivered;
    quillmere::bench::CallgrindSpan counted;
    const double startCPU = threadCPUMilliseconds();
    const auto start = SteadyClock::now();
    const auto taken = QObject::connect(&model, &quillmere::AppModel::versionChanged, window, [&] {
      if (!delivered) delivered = millisecondsSince(start);
    }, Qt::DirectConnection);
    const auto swapped = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
      if (listSynced && !drawn) {
        drawn = millisecondsSince(start);
        drawnCPU = threadCPUMilliseconds() - startCPU;
        counted.stop();
      }
    }, Qt::DirectConnection);
    counted.start();
    palette->runRow(entry);
    const bool ok = quillmere::testing::waitUntil([&] { return model.version() > before; }, 10s) &&
                    quillmere::testing::waitUntil([&] {
                      if (!listSynced) window->update();
                      return drawn.has_value();
                    }, 5s);
    QObject::disconnect(synced);
    QObject::disconnect(swapped);
    QObject::disconnect(taken);
    if (!ok || !delivered) {
      std::fprintf(stderr, "The search drew no new list.\n");
      return 1;
    }
    searching.push_back(*drawn);
    searchingCPU.push_back(*drawnCPU);
    drawnPerSearch[kind].push_back(*drawn);
    deliveredPerSearch[kind].push_back(*delivered);
  }

  printFigures("one keystroke (build, filter, parse, rows)", keystrokes, "< 2 ms");
  printFigures("Ctrl+K to the first frame", opening, "< 50 ms");
  printFigures("search entry to the new list on screen", searching, "< 50 ms");
  printFigures("  the main thread's CPU time in it", searchingCPU, "-");
  for (size_t kind = 0; kind < searches.size(); ++kind) {
    std::printf("  \"%s\"\n", searches[kind].c_str());
    printFigures("    list taken by the model", deliveredPerSearch[kind], "-");
    printFigures("    list on screen", drawnPerSearch[kind], "-");
  }
  std::printf("load average %s\n", quillmere::bench::loadAverage().c_str());
  return 0;
}
