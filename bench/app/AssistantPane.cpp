// The assistant pane on a long chat and the history panel on a long
// history, offscreen on the demo mailbox:
//  - the history filtered per keystroke: 500 chats of 20 turns, the query
//    typed one character at a time (goal under 20 ms);
//  - the pane opened on a 50-turn chat, to its first frame (goal under 200 ms);
//  - one streamed element of the last answer of that chat: delivery on the
//    main thread, the pane's and the answers' updates, layout and a frame
//    (goal under 8 ms).
// Prints milliseconds: median, 95th percentile and worst.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/QQmlExtensionPlugin>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchTiming.h"
#include "models/app/AppModel.h"
#include "models/app/Assistant.h"
#include "models/assistant/HistoryPanelModel.h"
#include "models/testing/ScriptedGeneration.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QtWait.h"
#include "views/testing/ViewWindow.h"

Q_IMPORT_QML_PLUGIN(QuillmerePlugin)

using namespace quillmere;

namespace {

constexpr int kHistoryChats = 500;
constexpr int kHistoryTurns = 20;
constexpr int kChatTurns = 50;
constexpr int kStreamRuns = 60;
constexpr int kOpeningRounds = 5;

std::string answerText(int i) {
  return "SUMMARY: Priya wants the **quarterly numbers** before Thursday [1], and Marcus sent the final copy of "
         "the plan for review [2]. Nothing else in chat " + std::to_string(i) + " needs you today.\n"
         "1 | reply | Wants the Q4 revenue figure by Wednesday noon\n"
         "2 | read | The final copy of the plan, with the budget table\n"
         "3 | fyi | Flight confirmed, seat 14C\n"
         "4 | promo | Weekly digest of design links";
}

std::vector<AssistantTurn> turns(int count, int chat, const std::vector<ThreadSummary>& sources) {
  std::vector<AssistantTurn> out;
  for (int i = 0; i < count; ++i) {
    const bool user = i % 2 == 0;
    out.push_back({.id = UUID::random(), .role = user ? AssistantTurn::Role::user : AssistantTurn::Role::assistant,
                   .text = user ? "What about the planning notes from week " + std::to_string(i + chat) + "?" : answerText(chat),
                   .sources = user ? std::vector<ThreadSummary>{} : sources});
  }
  return out;
}

void print(const char* what, const std::vector<double>& samples, double goal) {
  std::printf("%s: median %.3f ms, p95 %.3f ms, worst %.3f ms (goal < %.0f)\n", what, bench::quantile(samples, 0.5),
              bench::quantile(samples, 0.95), bench::quantile(samples, 1.0), goal);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) qputenv("QT_QUICK_BACKEND", "software");
  QGuiApplication application(argc, argv);
  testing::ScopedHome home;
  auto generation = std::make_shared<testing::ScriptedGeneration>();
  AppModelOptions options;
  options.demo = true;
  options.directory = home.home() / "data";
  options.textGeneration = generation;
  AppModel model(options);
  // The answers cite the demo's conversations: without them the chat would
  // have no cards and the figures would measure a lighter transcript.
  if (!testing::waitUntil([&] { return model.threads().size() >= 8; })) {
    std::fprintf(stderr, "The demo mailbox did not load\n");
    return 1;
  }
  std::vector<ThreadSummary> sources(model.threads().begin(), model.threads().begin() + 8);
  Assistant& assistant = *model.assistant();

  {
    std::vector<AssistantChat> chats;
    const Date now = model.now();
    for (int i = 0; i < kHistoryChats; ++i)
      chats.push_back({.id = UUID::random(), .title = "What about the planning notes from week " + std::to_string(i) + "?",
                       .updated = now.adding(-3600.0 * i), .turns = turns(kHistoryTurns, i, sources)});
    assistant.setChats(std::move(chats));
    HistoryPanelModel history;
    history.setApp(&model);
    std::printf("history of %d chats of %d turns\n", kHistoryChats, kHistoryTurns);
    // A query that matches nothing reads every turn; one that matches every
    // chat lists them all under their headings.
    for (const std::string query : {"zeppelin budget", "planning notes"}) {
      std::vector<double> samples;
      for (int round = 0; round < 4; ++round) {
        for (size_t length = 1; length <= query.size(); ++length) {
          const auto start = bench::SteadyClock::now();
          history.setQuery(QString::fromStdString(query.substr(0, length)));
          samples.push_back(bench::millisecondsSince(start));
        }
        history.setQuery({});
      }
      const std::string what = "history filtered per keystroke of \"" + query + "\"";
      print(what.c_str(), samples, 20);
    }
  }

  // The chat on screen: 50 turns, then a question whose answer streams.
  assistant.setChats({});
  const AssistantChat longChat{.id = UUID::random(), .title = "Planning", .updated = model.now(),
                               .turns = turns(kChatTurns, 0, sources)};
  // The floor: the same pane on a chat of one question and its answer.
  const AssistantChat shortChat{.id = UUID::random(), .title = "Planning", .updated = model.now(),
                                .turns = turns(2, 0, sources)};
  QQmlEngine engine;
  testing::prepareViewEngine(engine);
  QQuickWindow window;
  window.resize(1000, 800);
  window.show();
  QQmlComponent component(&engine);
  component.setData("import Quillmere\nAssistantView { width: 1000; height: 800 }\n", QUrl(QStringLiteral("qrc:/bench/Pane.qml")));
  QObject* object = nullptr;
  // Opens the pane on the chat and draws its first frame; milliseconds, or
  // a negative number when the pane could not be made.
  auto openPane = [&](const AssistantChat& chat) -> double {
    delete object;
    assistant.open(chat);
    QElapsedTimer open;
    open.start();
    object = component.createWithInitialProperties({{QStringLiteral("model"), QVariant::fromValue(&model)}});
    auto* view = qobject_cast<QQuickItem*>(object);
    if (!view) {
      std::fprintf(stderr, "Couldn't create the pane: %s\n", qPrintable(component.errorString()));
      return -1;
    }
    view->setParentItem(window.contentItem());
    window.grabWindow();
    return open.nsecsElapsed() / 1e6;
  };
  // The first opening in a process also loads the views' types; then the
  // pane is opened again as the user opens it later, in rounds beside its
  // floor.
  const double first = openPane(longChat);
  if (first < 0) return 1;
  std::printf("pane on a %d-turn chat to its first frame, first opening in the process: %.1f ms\n", kChatTurns, first);
  for (int round = 1; round <= kOpeningRounds; ++round) {
    const double floor = openPane(shortChat);
    const double opened = openPane(longChat);
    if (floor < 0 || opened < 0) return 1;
    std::printf("round %d: pane on a %d-turn chat to its first frame, opened again: %.1f ms (goal < 200); on a 2-turn "
                "chat %.1f ms; load %s\n",
                round, kChatTurns, opened, floor, bench::loadAverage().c_str());
  }

  assistant.ask("Anything from Priya?", *model.store(), model.accounts());
  if (generation->replies.empty()) {
    std::fprintf(stderr, "The question was not asked\n");
    return 1;
  }
  window.grabWindow();
  const std::string full = answerText(99);
  std::vector<double> samples;
  for (int run = 0; run < kStreamRuns; ++run) {
    const std::string element = full.substr(0, full.size() / 2 + static_cast<size_t>(run) * 4);
    generation->replies.back().yield(element);
    // The stream's thread posts the element; the timing starts at its delivery.
    for (int wait = 0; wait < 100; ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      const auto start = bench::SteadyClock::now();
      QCoreApplication::processEvents();
      if (assistant.turns().back().text != element) continue;
      window.grabWindow();
      samples.push_back(bench::millisecondsSince(start));
      break;
    }
  }
  print("streamed element into the 52-turn transcript, main thread", samples, 8);
  generation->replies.back().finish();
  delete object;
  return 0;
}
