// The composer's AI writer on the main thread, with the editor's document
// attached and laid out after each element: putting one element of 8,000
// characters into the draft (view model, body, editor; median of 200 runs),
// and a whole run of 500 growing elements up to 8,000 characters (total).
// Goals: under 5 ms; under 1 s.
//
// Usage: bench_AIWriter
#include <QGuiApplication>
#include <QTextDocument>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchTiming.h"
#include "models/app/AppModel.h"
#include "models/composer/ComposerView.h"
#include "models/testing/ScriptedGeneration.h"
#include "tests/support/StoreRows.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QtWait.h"

using namespace quillmere;

namespace {

constexpr size_t kLength = 8000;
constexpr int kSteps = 500;

// Prose in paragraphs of a few lines, with the blanks at line ends the
// writer removes.
std::string prose(size_t length) {
  static const char* words[] = {"the", "meeting", "moved", "to", "Friday", "because", "the", "budget", "review",
                                "needs", "another", "week,", "so", "please", "send", "the", "numbers"};
  std::string text;
  for (size_t i = 0; text.size() < length; ++i) {
    text += words[i % std::size(words)];
    text += i % 37 == 36 ? " \n\n" : i % 11 == 10 ? " \n" : " ";
  }
  text.resize(length);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  testing::prepareHeadlessEnvironment();
  QGuiApplication application(argc, argv);
  testing::ScopedHome home;

  auto generation = std::make_shared<testing::ScriptedGeneration>();
  AppModelOptions options;
  options.directory = home.home() / "data";
  options.textGeneration = generation;
  AppModel model(options);
  testing::addTestAccount(*model.store(), "acct", "me@example.com");
  model.reload(false);
  if (!testing::waitUntil([&] { return model.account("acct").has_value(); })) {
    std::fprintf(stderr, "the account did not arrive\n");
    return 1;
  }
  ComposerDraft draft;
  draft.accountID = "acct";
  draft.to = "Priya Shah <priya@example.com>";
  model.setComposer(draft);
  ComposerView view(&model, draft, ComposerView::Style::full);
  QTextDocument document;
  view.editor()->setDocument(&document);
  AIWriter& writer = *view.writer();

  const std::string text = prose(kLength);
  auto startRun = [&] {
    auto [stream, producer] = Stream<std::string>::make();
    writer.startAIRun(std::move(stream), QStringLiteral("Writing\u2026"), true);
    return producer;
  };
  auto apply = [&](const std::string& element) {
    writer.applyAIText(element);
    document.size();  // lays the new text out, as the editor's view would
  };

  std::vector<double> single;
  for (int i = 0; i < 200; ++i) {
    auto producer = startRun();
    view.setBody(i % 2 ? QStringLiteral("Hi") : QString());
    const auto start = bench::SteadyClock::now();
    apply(text);
    single.push_back(bench::millisecondsSince(start));
    writer.stopAI();
  }
  // The blanks at line ends are gone; the rest is there.
  if (view.body().size() < static_cast<qsizetype>(kLength) * 9 / 10) {
    std::fprintf(stderr, "the element did not reach the body\n");
    return 1;
  }
  std::printf("%-62s median %.3f ms, p95 %.3f ms  (goal < 5 ms)\n", "one element of 8,000 characters",
              bench::quantile(single, 0.5), bench::quantile(single, 0.95));

  std::vector<double> totals;
  for (int round = 0; round < 5; ++round) {
    view.setBody({});
    auto producer = startRun();
    double total = 0;
    for (int step = 1; step <= kSteps; ++step) {
      const std::string element = text.substr(0, kLength * step / kSteps);
      const auto start = bench::SteadyClock::now();
      apply(element);
      total += bench::millisecondsSince(start);
    }
    totals.push_back(total);
    writer.stopAI();
  }
  std::printf("%-62s median %.1f ms, max %.1f ms  (goal < 1000 ms)\n",
              "a run of 500 growing elements up to 8,000 characters, total", bench::quantile(totals, 0.5),
              bench::quantile(totals, 1.0));
  return 0;
}
