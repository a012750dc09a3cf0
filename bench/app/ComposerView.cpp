// The composer, median of several runs: opening a reply to a conversation
// of 50 messages until its editor has the keyboard focus (the composer
// docked in a window, offscreen); and one keystroke's work in the composer's
// view model on a 200 KB body (the body taken from the editor, what the
// body area shows, and automatic saving started again). Goals: 150 ms and
// 2 ms.
//
// Usage: bench_ComposerView
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "bench/app/ComposerWindow.h"
#include "bench/app/LongConversation.h"
#include "models/app/AppModel.h"
#include "models/composer/ComposerHost.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QtWait.h"
#include "tests/support/qt/QuickItems.h"

using namespace quillmere;
using SteadyClock = std::chrono::steady_clock;

namespace {

using bench::median;
using bench::millisecondsSince;

constexpr int kMessages = 50;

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
  const auto shortBody = [](int) { return std::string("Line one of the message.\nLine two, with more to say about the plans.\n"); };
  if (!bench::openLongConversation(model, kMessages, 5, shortBody)) return 1;

  bench::ComposerWindow composer(
      model, "ComposerSlot { width: 680; height: implicitHeight; model: parent.model; style: \"docked\" }", QSize(760, 700));
  QQuickItem* root = composer.root();
  if (!root) return 1;

  std::vector<double> opens;
  for (int run = 0; run < 15; ++run) {
    model.setComposer(std::nullopt);
    testing::waitUntil([&] { return itemNamed(root, QStringLiteral("messageTextArea")) == nullptr; });
    const auto start = SteadyClock::now();
    model.reply(false);
    bool focused = testing::waitUntil([&] {
      QQuickItem* area = itemNamed(root, QStringLiteral("messageTextArea"));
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
