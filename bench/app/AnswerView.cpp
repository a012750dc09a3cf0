// An assistant answer of 12,000 characters over 24 sources: the view
// model's work per streamed element (parse, citation links, chips, cards,
// updates group and follow-ups), and the answer view offscreen with its 24
// items: built to its first frame, then laid out and drawn again after an
// element. Prints milliseconds: median, 95th percentile and worst.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/QQmlExtensionPlugin>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "models/assistant/AnswerViewModel.h"
#include "views/testing/ViewWindow.h"

// Builds one synthetic turn and feeds it to two separate answer models: the first has no view, so
// its timings hold the model's work alone, and the second drives a QML item in a window. Both
// loops alternate two texts that differ only in the last character, and the shared turn carries
// the current text from one step to the next. The static plugin imported here supplies the
// Quillmere module that the inline QML imports.
Q_IMPORT_QML_PLUGIN(QuillmerePlugin)

using namespace quillmere;

namespace {

constexpr int kSources = 24;
constexpr size_t kReplyLength = 12'000;
constexpr int kRuns = 300;
constexpr int kLayoutRuns = 60;

// Dates step back an hour per source from the one given moment. Names repeat every eight sources
// but addresses do not: sources 0 and 8 are both Priya Shah, at sender0 and sender8.
std::vector<ThreadSummary> sources(Date now) {
  const char* names[] = {"Priya Shah", "Marcus Lee", "Elena Rossi", "The Fold", "Figma", "Linear", "Stripe", "GitHub"};
  std::vector<ThreadSummary> out;
  for (int i = 0; i < kSources; ++i) {
    const std::string name = names[i % 8];
    out.push_back(ThreadSummary{.accountID = "bench", .threadKey = "t" + std::to_string(i),
                                .subject = "Quarterly planning notes, part " + std::to_string(i),
                                .snippet = i % 6 == 0 ? "Your sign-in code is 482 913" : "See the attached notes.",
                                .sender = {name, "sender" + std::to_string(i) + "@example.com"},
                                .date = now.adding(-3600.0 * i), .isUnread = i % 2 == 0});
  }
  return out;
}

// A summary of cited prose with some emphasis, then one line per source
// (urgent and reply, read, fyi and promo in turn), padded to the length.
std::string reply() {
  const char* tags[] = {"urgent", "reply", "read", "fyi", "promo", "read"};
  std::string items;
  for (int i = 1; i <= kSources; ++i) {
    items += "\n" + std::to_string(i) + " | " + tags[i % 6] + " | The note for this conversation, with the detail " +
             "the reader needs: dates, amounts and who asked for what [" + std::to_string(i) + "].";
  }
  std::string summary = "SUMMARY:";
  // The source lines are built first so that the summary can fill what they leave of the length.
  // Both citations stay within 1 to 24: i = 0 cites 1 and 6, i = 20 cites 21 and 2.
  for (int i = 0; summary.size() + items.size() < kReplyLength; ++i) {
    summary += " Priya wants the **quarterly numbers** before Thursday [" + std::to_string(i % kSources + 1) +
               "], and *Marcus* sent the `final` copy for review [" + std::to_string((i + 5) % kSources + 1) + "].";
  }
  // The last sentence usually overshoots, and the excess comes off the end of the last source's
  // line. The text is all ASCII, so the cut can't split a character.
  return (summary + items).substr(0, kReplyLength);
}

void print(const char* what, const std::vector<double>& samples, double goal) {
  std::printf("%s: median %.3f ms, p95 %.3f ms, worst %.3f ms (goal < %.0f)\n", what, bench::quantile(samples, 0.5),
              bench::quantile(samples, 0.95), bench::quantile(samples, 1.0), goal);
}

}  // namespace

int main(int argc, char** argv) {
  // Must precede the application object, which picks its platform plugin when constructed. A value
  // already in the environment wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) qputenv("QT_QUICK_BACKEND", "software");
  QGuiApplication application(argc, argv);
  const Date now = Date::now();
  AssistantTurn turn{.id = UUID::random(), .role = AssistantTurn::Role::assistant, .text = reply(),
                     .sources = sources(now)};
  const std::string full = turn.text;
  // Two texts of the same length, so every element is new to the model.
  const std::string other = full.substr(0, full.size() - 1) + "!";

  {
    AnswerViewModel answer;
    answer.setIsLatest(true);
    // Untimed, so the samples hold updates of a filled model. Run 0 then sets the other text,
    // which differs from this one.
    answer.setTurn(turn);
    std::printf("reply of %zu characters, %d sources: %zu items, summary %lld characters of rich text\n", full.size(),
                kSources, answer.answer().items.size(), static_cast<long long>(answer.summary().size()));
    std::vector<double> samples;
    for (int run = 0; run < kRuns; ++run) {
      turn.text = run % 2 ? full : other;
      const auto start = bench::SteadyClock::now();
      answer.setTurn(turn);
      samples.push_back(bench::millisecondsSince(start));
    }
    print("view model update per streamed element", samples, 5);
  }

  QQmlEngine engine;
  testing::prepareViewEngine(engine);
  QQuickWindow window;
  window.resize(680, 3000);
  window.show();
  AnswerViewModel answer;
  answer.setIsLatest(true);
  turn.text = full;
  answer.setTurn(turn);

  // Starts before the component exists, so compiling the QML counts towards the first frame; the
  // engine, the window and the model's first turn do not.
  QElapsedTimer build;
  build.start();
  QQmlComponent component(&engine);
  component.setData("import Quillmere\nAnswerView { width: 680 }\n", QUrl(QStringLiteral("qrc:/bench/Answer.qml")));
  QObject* object = component.createWithInitialProperties({{QStringLiteral("answer"), QVariant::fromValue(&answer)}});
  // The cast gives null for a null object too, so one check covers a failed creation and a root
  // that is no item.
  auto* view = qobject_cast<QQuickItem*>(object);
  if (!view) {
    std::fprintf(stderr, "Couldn't create the answer view: %s\n", qPrintable(component.errorString()));
    return 1;
  }
  // Places the item in the scene so that it is drawn, without handing over ownership.
  view->setParentItem(window.contentItem());
  window.grabWindow();
  std::printf("answer view with %zu items to its first frame: %.1f ms (height %.0f)\n", answer.answer().items.size(),
              build.nsecsElapsed() / 1e6, view->implicitHeight());

  std::vector<double> layouts;
  for (int run = 0; run < kLayoutRuns; ++run) {
    turn.text = run % 2 ? full : other;
    const auto start = bench::SteadyClock::now();
    answer.setTurn(turn);
    window.grabWindow();  // polish, layout and one frame
    layouts.push_back(bench::millisecondsSince(start));
  }
  print("streamed element: update, layout and frame of the 24-item answer", layouts, 16);
  // The visual parent does not own the item, and it must go while the model it shows is still
  // alive.
  delete object;
  return 0;
}
