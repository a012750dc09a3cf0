// The composer, median of several runs: opening a reply to a conversation
// of 50 messages until its editor has the keyboard focus (the composer
// docked in a window, offscreen); and one keystroke's work in the composer's
// view model on a 200 KB body (the body taken from the editor, what the
// body area shows, and automatic saving started again). Goals: 150 ms and
// 2 ms.
//
// Usage: bench_ComposerView
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "models/app/AppModel.h"
#include "models/composer/ComposerHost.h"
#include "store/Store.h"
#include "tests/support/StoreRows.h"
#include "tests/support/StoreSeed.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QtWait.h"
#include "tests/support/qt/QuickItems.h"
#include "views/InstallViews.h"

using namespace quillmere;
using SteadyClock = std::chrono::steady_clock;

namespace {

constexpr int kMessages = 50;

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double millisecondsSince(SteadyClock::time_point start) {
  return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

using testing::itemNamed;

QString prose(qsizetype length) {
  QString text;
  for (int i = 0; text.size() < length; ++i)
    text += (i % 12 == 11) ? QStringLiteral("the end of a line.\n") : QStringLiteral("words of a long message ");
  text.truncate(length);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  testing::prepareHeadlessEnvironment();
  QGuiApplication application(argc, argv);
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
    message.fromName = "Person " + std::to_string(n % 5);
    message.fromEmail = "p" + std::to_string(n % 5) + "@example.org";
    message.date = now - (kMessages - n) * 600.0;
    auto row = testing::addTestMessage(store, message);
    store.saveBody(row, "Line one of the message.\nLine two, with more to say about the plans.\n", "");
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

  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  installViews(engine);
  QQmlComponent component(&engine);
  component.setData("import QtQuick\nimport Quillmere\n"
                    "Item { required property AppModel model\n"
                    "  ComposerSlot { width: 680; height: implicitHeight; model: parent.model; style: \"docked\" } }\n",
                    QUrl(QStringLiteral("qrc:/bench/Composer.qml")));
  std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem*>(
      component.createWithInitialProperties({{QStringLiteral("model"), QVariant::fromValue<QObject*>(&model)}})));
  if (!root) {
    std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
    return 1;
  }
  QQuickWindow window;
  window.resize(760, 700);
  root->setParentItem(window.contentItem());
  root->setSize(QSizeF(760, 700));
  window.show();
  window.requestActivate();

  std::vector<double> opens;
  for (int run = 0; run < 15; ++run) {
    model.setComposer(std::nullopt);
    testing::waitUntil([&] { return itemNamed(root.get(), QStringLiteral("messageTextArea")) == nullptr; });
    const auto start = SteadyClock::now();
    model.reply(false);
    bool focused = testing::waitUntil([&] {
      QQuickItem* area = itemNamed(root.get(), QStringLiteral("messageTextArea"));
      return area && area->hasActiveFocus();
    });
    if (!focused) {
      std::fprintf(stderr, "the editor never took the focus\n");
      return 1;
    }
    opens.push_back(millisecondsSince(start));
  }
  std::printf("%-58s %8.3f ms  (goal 150 ms)\n", "open a reply to 50 messages until the editor has focus", median(opens));
  model.setComposer(std::nullopt);

  ComposerDraft draft;
  draft.accountID = "acct";
  draft.to = "Person 1 <p1@example.org>";
  draft.body = prose(200 * 1024).toStdString();
  model.setComposer(draft);
  ComposerView* view = ComposerHost::of(&model)->composer();
  QString body = view->body();
  std::vector<double> keystrokes;
  for (int run = 0; run < 200; ++run) {
    body.insert(body.size() / 2, QLatin1Char('x'));
    const auto start = SteadyClock::now();
    view->setBody(body);
    (void)view->autosaveKey();
    (void)view->showsAIText();
    keystrokes.push_back(millisecondsSince(start));
  }
  std::printf("%-58s %8.3f ms  (goal 2 ms)\n", "one keystroke in a 200 KB body (view model, saving key)", median(keystrokes));
  model.setComposer(std::nullopt);
  return 0;
}
