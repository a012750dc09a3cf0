// The reader offscreen: opening a conversation of 50 messages (bodies
// stored) until its column is built and drawn: the selection, the store's
// read on the model's observation, the reader model's rows and the first
// frame. A conversation of 1,000 messages is timed the same way. Prints
// milliseconds: median and worst of runs.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/QQmlExtensionPlugin>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "models/app/AppModel.h"
#include "models/reader/ReaderModel.h"
#include "store/BodyState.h"
#include "tests/support/StoreRows.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QtWait.h"
#include "views/testing/ViewWindow.h"

Q_IMPORT_QML_PLUGIN(QuillmerePlugin)

using namespace quillmere;

namespace {

constexpr int kRuns = 9;
constexpr double kNow = 1'780'000'000;

struct Figures {
  double median = 0;
  double worst = 0;
};

Figures figures(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return {samples[samples.size() / 2], samples.back()};
}

// A conversation of `count` messages from five senders, a few unread, each
// with a plain body of a few paragraphs.
void seed(Store& store, std::int64_t inbox, const std::string& threadKey, int count) {
  std::string body;
  for (int p = 0; p < 6; ++p)
    body += "Thanks for the notes on the quarterly numbers. I went through the figures again and the totals "
            "match what finance sent on Monday, apart from the travel line.\n\n";
  for (int m = 0; m < count; ++m) {
    auto row = testing::addTestMessage(
        store, {.accountID = "acct", .folderID = inbox, .threadKey = threadKey, .subject = "Quarterly numbers",
                .fromName = "Sender " + std::to_string(m % 5), .fromEmail = "s" + std::to_string(m % 5) + "@example.com",
                .date = kNow - (count - m) * 600.0, .seen = m % 7 != 0, .bodyState = BodyState::stored});
    store.saveBody(row, body, "");
  }
}

// Opens the conversation and waits until the reader's column holds all its
// rows and has been drawn; the time from the selection.
double open(AppModel& model, ReaderModel& reader, QQuickWindow& window, const std::string& id, int count) {
  model.setSelectedThreadID(std::nullopt);
  testing::waitUntil([&] { return model.messages().empty(); });
  window.grabWindow();
  QElapsedTimer timer;
  timer.start();
  model.setSelectedThreadID(id);
  testing::waitUntil([&] { return reader.messages()->count() == count; }, std::chrono::seconds(20));
  window.grabWindow();
  return timer.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) qputenv("QT_QUICK_BACKEND", "software");
  QGuiApplication application(argc, argv);
  testing::ScopedHome home;
  Settings::standard().set("markReadMode", "manually");

  AppModel::Options options;
  options.directory = home.home() / "data";
  AppModel model(options);
  testing::addTestAccount(*model.store(), "acct", "me@example.com");
  std::int64_t inbox = testing::addTestFolder(*model.store(), "acct", "INBOX", FolderRole::inbox);
  testing::addTestFolder(*model.store(), "acct", "Archive", FolderRole::archive);
  seed(*model.store(), inbox, "fifty", 50);
  seed(*model.store(), inbox, "thousand", 1000);
  model.reload(false);
  testing::waitUntil([&] { return model.threads().size() == 2; }, std::chrono::seconds(20));

  QQmlEngine engine;
  testing::prepareViewEngine(engine);
  QQuickWindow window;
  window.resize(760, 820);
  window.show();
  QQmlComponent component(&engine);
  component.setData("import Quillmere\nReaderView {}\n", QUrl(QStringLiteral("qrc:/bench/Reader.qml")));
  QObject* object = component.createWithInitialProperties({{QStringLiteral("model"), QVariant::fromValue(&model)}});
  auto* view = qobject_cast<QQuickItem*>(object);
  auto* reader = object ? object->findChild<ReaderModel*>() : nullptr;
  if (!view || !reader) {
    std::fprintf(stderr, "Couldn't create the reader: %s\n", qPrintable(component.errorString()));
    return 1;
  }
  view->setParentItem(window.contentItem());
  view->setSize(QSizeF(760, 820));
  window.grabWindow();

  for (auto [key, count] : {std::pair{"acct|fifty", 50}, std::pair{"acct|thousand", 1000}}) {
    std::vector<double> samples;
    for (int run = 0; run < kRuns; ++run) samples.push_back(open(model, *reader, window, key, count));
    auto figure = figures(samples);
    std::printf("open a conversation of %d messages until its column is drawn: median %.1f ms, worst %.1f ms%s\n",
                count, figure.median, figure.worst, count == 50 ? " (goal < 300)" : "");
  }
  delete object;
  return 0;
}
