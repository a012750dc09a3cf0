// The sidebar offscreen over 3 accounts of 500 folders each: creating the
// view (its models and QML) until its first frame, and the update after a
// count changes (a new unread message: the models' refresh, the rebound
// rows and the next frame). Prints milliseconds: median and worst of runs.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/QQmlExtensionPlugin>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "models/app/AppModel.h"
#include "tests/support/StoreRows.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QtWait.h"
#include "views/testing/ViewWindow.h"

Q_IMPORT_QML_PLUGIN(QuillmerePlugin)

using namespace quillmere;

namespace {

constexpr int kAccounts = 3;
constexpr int kFoldersPerAccount = 500;
constexpr int kRuns = 9;

struct Figures {
  double median = 0;
  double worst = 0;
};

Figures figures(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return {samples[samples.size() / 2], samples.back()};
}

// Three accounts whose sessions fail at once (a closed local port), each
// with its standard folders, 500 user folders three levels deep and a few
// messages in the inbox.
void seed(Store& store) {
  for (int a = 0; a < kAccounts; ++a) {
    const std::string account = "acct" + std::to_string(a);
    testing::addTestAccount(store, account, "me" + std::to_string(a) + "@example.com");
    auto stored = store.accounts();
    for (auto& record : stored) {
      if (record.id != account) continue;
      record.imapHost = "127.0.0.1";
      record.imapPort = 1;
      store.saveAccount(record);
    }
    std::int64_t inbox = testing::addTestFolder(store, account, "INBOX", FolderRole::inbox);
    testing::addTestFolder(store, account, "Archive", FolderRole::archive);
    testing::addTestFolder(store, account, "Trash", FolderRole::trash);
    for (int f = 0; f < kFoldersPerAccount; ++f) {
      std::string path = "Projects " + std::to_string(f / 50) + "/Client " + std::to_string(f / 10) + "/Folder " +
                         std::to_string(f);
      testing::addTestFolder(store, account, path, FolderRole::other);
    }
    for (int m = 0; m < 20; ++m) {
      testing::addTestMessage(store, {.accountID = account, .folderID = inbox,
                                      .threadKey = account + "-" + std::to_string(m), .date = 1'780'000'000.0 - m * 60});
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) qputenv("QT_QUICK_BACKEND", "software");
  QGuiApplication application(argc, argv);
  testing::ScopedHome home;

  AppModel::Options options;
  options.directory = home.home() / "data";
  AppModel model(options);
  seed(*model.store());
  model.reload(false);
  testing::waitUntil([&] { return model.userFolders().size() == kAccounts * kFoldersPerAccount; }, std::chrono::seconds(20));
  std::printf("%zu user folders in %d accounts\n", model.userFolders().size(), kAccounts);

  QQmlEngine engine;
  testing::prepareViewEngine(engine);
  // Folders start expanded; make every account's group visible.
  std::vector<double> builds, updates;
  std::int64_t inbox = 0;
  for (const auto& folder : model.store()->folders("acct0"))
    if (folder.role == FolderRole::inbox) inbox = folder.id;

  for (int run = 0; run < kRuns; ++run) {
    QQuickWindow window;
    window.resize(236, 820);
    window.show();
    QElapsedTimer timer;
    timer.start();
    QString error;
    auto view = testing::createView(engine, "SidebarView {}",
                                     {{QStringLiteral("model"), QVariant::fromValue(&model)}}, error);
    if (!view) {
      std::fprintf(stderr, "Couldn't create the sidebar: %s\n", qPrintable(error));
      return 1;
    }
    view->setParentItem(window.contentItem());
    view->setSize(QSizeF(236, 820));
    window.grabWindow();
    builds.push_back(timer.nsecsElapsed() / 1e6);

    // A new unread message in the first account's inbox changes its count.
    bool applied = false;
    QElapsedTimer update;
    auto started = QObject::connect(&model, &AppModel::countsChanged, [&] { update.start(); });
    auto done = QObject::connect(&model, &AppModel::snapshotApplied, [&] { applied = true; });
    // The timer starts before the sidebar's own handlers: connected first.
    testing::addTestMessage(*model.store(), {.accountID = "acct0", .folderID = inbox,
                                             .threadKey = "new-" + std::to_string(run), .date = 1'780'000'100.0});
    model.reload(false);
    testing::waitUntil([&] { return applied; });
    if (update.isValid()) {
      window.grabWindow();
      updates.push_back(update.nsecsElapsed() / 1e6);
    }
    QObject::disconnect(started);
    QObject::disconnect(done);
  }
  auto build = figures(builds);
  std::printf("build the sidebar to its first frame: median %.1f ms, worst %.1f ms (goal < 100)\n", build.median,
              build.worst);
  if (updates.empty()) {
    std::printf("count change: no count changed\n");
    return 1;
  }
  auto update = figures(updates);
  std::printf("update after a count change, to the next frame: median %.1f ms, worst %.1f ms (goal < 16)\n",
              update.median, update.worst);
  return 0;
}
