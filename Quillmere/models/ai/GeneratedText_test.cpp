/*
 * Exercises GeneratedText, which shows a text stream written on another thread through signals on
 * the thread it belongs to. Two tests go the whole way through MailAIGeneration and a
 * LocalAIManager, one to an answer and one to an error; the others hand a stream straight to
 * follow() and look at cancelling, replacing and destroying. EndlessWriter tells what happens on
 * the writing side, Viewer what happens on the showing side. Updates arrive through the event
 * loop, so the tests wait before they compare.
 */
#include "models/ai/GeneratedText.h"

#include <gtest/gtest.h>

#include <QThread>
#include <atomic>

#include "local-model/testing/TinyModel.h"
#include "models/ai/LocalAIManager.h"
#include "models/ai/SystemModel.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QtWait.h"

namespace quillmere {
namespace {

using namespace std::chrono_literals;
using testing::waitUntil;

// A producer that writes until it is told to stop, and says whether it was.
struct EndlessWriter {
  std::atomic<int> written = 0;
  std::atomic<bool> stopped = false;

  // Each element is the whole text so far, so the word "a" gives a, aa, aaa. The producer keeps
  // the this pointer, so the writer must outlive the run.
  Stream<std::string> stream(std::string word) {
    return Stream<std::string>::run([this, word](Stream<std::string>::Producer out, std::stop_token stop) {
      std::string text;
      while (!stop.stop_requested()) {
        text += word;
        out.yield(text);
        ++written;
        std::this_thread::sleep_for(1ms);
      }
      // Reached only once a stop was requested, so true proves that the request got through to the
      // producer.
      stopped = true;
    });
  }
};

// Collects every text the object shows, and on which thread.
struct Viewer {
  explicit Viewer(GeneratedText& generation) {
    // Connected without a context object, so the lambda runs on whichever thread emits the signal
    // and the thread check below is able to fail.
    QObject::connect(&generation, &GeneratedText::textChanged, [&] {
      texts.push_back(generation.text().toStdString());
      onMainThread = onMainThread && QThread::currentThread() == generation.thread();
    });
    QObject::connect(&generation, &GeneratedText::finished, [&] { ++finished; });
  }
  std::vector<std::string> texts;
  bool onMainThread = true;
  int finished = 0;
};

TEST(GeneratedText, ShowsTheLocalModelsGrowingAnswerOnTheMainThread) {
  testing::TempDir dir("quillmere-textgeneration");
  testing::TinyModel tiny;
  tiny.scripts = {{.after = "\n", .reply = {"The", " meeting", " moved", "."}}};
  std::filesystem::create_directories(dir / "Models");
  tiny.write(dir / "Models" / "tiny.gguf");
  Settings settings(dir / "settings.json");
  settings.set("aiEngine", LocalAIManager::rawValue(LocalAIManager::Engine::local));
  settings.set("localModel", std::string("tiny"));
  LocalAIManager local(LocalAIManager::Environment{
      .settings = settings,
      .folder = dir / "Models",
      .catalog = {{.id = "tiny", .name = "Tiny", .url = "https://example.invalid/p/r/resolve/main/tiny.gguf",
                   .bytes = static_cast<std::int64_t>(std::filesystem::file_size(dir / "Models" / "tiny.gguf"))}},
      .runnerThreads = 1});

  GeneratedText generation;
  Viewer viewer(generation);
  MailAIGeneration service([&] { return MailAI::Engines{local, SystemModel::platform()}; });
  generation.start(service, "Summarise.", "Hello", MailAI::summaryBudget);
  EXPECT_TRUE(generation.isRunning());
  ASSERT_TRUE(waitUntil([&] { return viewer.finished == 1; }, 30s));
  EXPECT_EQ(viewer.texts, (std::vector<std::string>{"The", "The meeting", "The meeting moved", "The meeting moved."}));
  EXPECT_TRUE(viewer.onMainThread);
  EXPECT_EQ(generation.text(), "The meeting moved.");
  EXPECT_FALSE(generation.isRunning());
  EXPECT_TRUE(generation.error().isEmpty());
}

TEST(GeneratedText, SaysWhyNoEngineAnswered) {
  testing::TempDir dir("quillmere-textgeneration");
  Settings settings(dir / "settings.json");
  // The stored choice sends the request to the system's engine; the sentence expected below is the
  // one for a platform that has none.
  settings.set("aiEngine", LocalAIManager::rawValue(LocalAIManager::Engine::apple));
  LocalAIManager local(LocalAIManager::Environment{.settings = settings, .folder = dir / "Models"});

  GeneratedText generation;
  Viewer viewer(generation);
  int errors = 0;
  QObject::connect(&generation, &GeneratedText::errorChanged, [&] { ++errors; });
  MailAIGeneration service([&] { return MailAI::Engines{local, SystemModel::platform()}; });
  generation.start(service, "", "Hi", MailAI::replyBudget);
  ASSERT_TRUE(waitUntil([&] { return viewer.finished == 1; }));
  EXPECT_EQ(generation.error(), "This computer has no built-in AI.");
  EXPECT_EQ(errors, 1);
  EXPECT_TRUE(generation.text().isEmpty());
  EXPECT_FALSE(generation.isRunning());
}

TEST(GeneratedText, CancelStopsTheWriterAndKeepsTheTextSoFar) {
  EndlessWriter writer;
  GeneratedText generation;
  Viewer viewer(generation);
  generation.follow(writer.stream("a"));
  ASSERT_TRUE(waitUntil([&] { return viewer.texts.size() >= 3; }));
  generation.cancel();
  EXPECT_FALSE(generation.isRunning());
  // Read right after the cancel with no event loop turn between, so a delivery that was already
  // queued would raise the count later.
  const auto shown = viewer.texts.size();
  const QString kept = generation.text();
  ASSERT_TRUE(waitUntil([&] { return writer.stopped.load(); }));
  testing::processEventsFor(100ms);
  EXPECT_EQ(viewer.texts.size(), shown);  // nothing queued before the cancel shows after it
  EXPECT_EQ(generation.text(), kept);
  EXPECT_EQ(viewer.finished, 0);
}

TEST(GeneratedText, ANewRequestReplacesTheRunningOne) {
  EndlessWriter first;
  GeneratedText generation;
  Viewer viewer(generation);
  generation.follow(first.stream("a"));
  ASSERT_TRUE(waitUntil([&] { return !viewer.texts.empty(); }));

  // Filled and finished before it is followed, so its text and its end are both ready at once.
  auto [stream, producer] = Stream<std::string>::make();
  producer.yield("Second");
  producer.finish();
  generation.follow(std::move(stream));
  ASSERT_TRUE(waitUntil([&] { return viewer.finished == 1; }));
  // The first writer must have ended before the last look, or a late text of its own could still
  // be on its way.
  ASSERT_TRUE(waitUntil([&] { return first.stopped.load(); }));
  testing::processEventsFor(50ms);
  EXPECT_EQ(generation.text(), "Second");
  EXPECT_EQ(viewer.texts.back(), "Second");
}

TEST(GeneratedText, DestroyingItStopsTheWriter) {
  EndlessWriter writer;
  {
    GeneratedText generation;
    generation.follow(writer.stream("a"));
    ASSERT_TRUE(waitUntil([&] { return writer.written > 0; }));
  }
  // Waited for before writer goes out of scope, since the producer still writes to its members.
  EXPECT_TRUE(waitUntil([&] { return writer.stopped.load(); }));
  // The flag is set just before the producer returns, so this waits for the background work itself
  // to end.
  EXPECT_TRUE(Background::waitUntilIdle(5s));
}

}  // namespace
}  // namespace quillmere
