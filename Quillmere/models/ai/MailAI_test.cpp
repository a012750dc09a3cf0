/*
 * Checks which engine answers, what the user is told when none can, and that text arrives through
 * the stream from either one. Each test pairs a fake system model, whose availability is a plain
 * string, with a real LocalAIManager over a tiny scripted model in a temporary folder. The
 * expected texts differ per engine ("Echo" against "Local"), so the elements read from a stream
 * show which one produced them.
 */
#include "models/ai/MailAI.h"

#include <gtest/gtest.h>

#include <fstream>

#include "local-model/LocalModelError.h"
#include "local-model/testing/TinyModel.h"
#include "models/ai/LocalAIManager.h"
#include "models/ai/SystemModel.h"
#include "tests/support/TempDir.h"

namespace quillmere {
namespace {

using Engine = LocalAIManager::Engine;

// Available as long as `reason` is empty; a test switches it off by assigning a sentence, even
// between two requests.
class FakeSystemModel : public SystemModel {
 public:
  std::string unavailableReason() const override { return reason; }
  Stream<std::string> respond(std::string, std::string prompt) override {
    auto [stream, producer] = Stream<std::string>::make();
    producer.yield("Echo");
    // Repeats "Echo" because each element is the whole text so far, not the piece added.
    producer.yield("Echo: " + prompt);
    producer.finish();
    return std::move(stream);
  }
  std::string reason;
};

// A manager whose one catalog model is the tiny scripted one, installed or not.
class MailAITest : public ::testing::Test {
 protected:
  std::unique_ptr<LocalAIManager> manager(Engine engine, bool installed) {
    testing::TinyModel tiny;
    // The pieces add up in the stream: "Local", then "Local reply".
    tiny.scripts = {{.after = "\n", .reply = {"Local", " reply"}}};
    const auto folder = dir_ / "Models";
    std::filesystem::create_directories(folder);
    // A test may call this more than once over the same folder. The third case of the table
    // installs the model and the fourth needs it absent; copy_file would also fail on a file left
    // in place.
    std::filesystem::remove(folder / "tiny.gguf");
    // Written outside the models folder, so the catalog entry below can take its size from a real
    // file even when the model isn't installed.
    tiny.write(dir_ / "tiny-source.gguf");
    if (installed) std::filesystem::copy_file(dir_ / "tiny-source.gguf", folder / "tiny.gguf");
    Settings settings(dir_ / "settings.json");
    settings.set("aiEngine", LocalAIManager::rawValue(engine));
    return std::make_unique<LocalAIManager>(LocalAIManager::Environment{
        .settings = settings,
        .folder = folder,
        .catalog = {{.id = "tiny", .name = "Tiny", .url = "https://example.invalid/p/r/resolve/main/tiny.gguf",
                     .bytes = static_cast<std::int64_t>(std::filesystem::file_size(dir_ / "tiny-source.gguf"))}},
        .runnerThreads = 1});
  }

  // Reads the stream to its end. A failure in the stream comes out of next() as an exception,
  // which the tests below catch or expect.
  static std::vector<std::string> elements(Stream<std::string> stream) {
    std::vector<std::string> seen;
    while (auto text = stream.next()) seen.push_back(*text);
    return seen;
  }

  testing::TempDir dir_{"quillmere-mailai"};
};

// Runs the three decisions over the same engines for each row, so the choice, the message and the
// label are checked together. The row with automatic, no system model and none installed is the
// one where the message joins the system's reason with the download hint.
TEST_F(MailAITest, DecidesTheEngineAndExplainsWhenNoneCanRun) {
  const std::string off = "This computer has no built-in AI.";
  struct Case {
    Engine engine;
    std::string systemReason;  // empty: available
    bool installed;
    bool usesLocal;
    std::optional<std::string> message;
    std::string engineName;
  };
  const Case cases[] = {
      {Engine::automatic, "", true, false, std::nullopt, "Built-in AI"},
      {Engine::automatic, "", false, false, std::nullopt, "Built-in AI"},
      {Engine::automatic, off, true, true, std::nullopt, "Tiny"},
      {Engine::automatic, off, false, false, off + " You can download a small model in Settings \u203A AI instead.",
       "Built-in AI"},
      {Engine::apple, "", true, false, std::nullopt, "Built-in AI"},
      {Engine::apple, off, true, false, off, "Built-in AI"},
      {Engine::local, "", true, true, std::nullopt, "Tiny"},
      {Engine::local, "", false, true, "Download a model in Settings \u203A AI to use AI on this computer.",
       "Local model"},
      {Engine::local, off, false, true, "Download a model in Settings \u203A AI to use AI on this computer.",
       "Local model"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(LocalAIManager::rawValue(c.engine) + " / " + c.systemReason + " / " +
                 (c.installed ? "installed" : "none"));
    FakeSystemModel system;
    system.reason = c.systemReason;
    auto local = manager(c.engine, c.installed);
    const MailAI::Engines engines{*local, system};
    EXPECT_EQ(MailAI::usesLocalModel(engines), c.usesLocal);
    EXPECT_EQ(MailAI::unavailableMessage(engines), c.message);
    EXPECT_EQ(MailAI::engineName(engines), c.engineName);
  }
}

TEST_F(MailAITest, ThisComputersSystemModelIsNeverAvailable) {
  EXPECT_EQ(SystemModel::platform().unavailableReason(), "This computer has no built-in AI.");
  // The explicit system choice keeps the request off the local path, so the stream has to end in
  // AIError.
  auto local = manager(Engine::apple, false);
  const MailAI::Engines engines{*local, SystemModel::platform()};
  try {
    elements(MailAI::stream("", "Hi", 100, engines));
    // Reached only if the stream ends normally; without it a missing error would pass unnoticed.
    ADD_FAILURE() << "answered";
  } catch (const MailAI::AIError& error) {
    EXPECT_EQ(error.localizedDescription(), "This computer has no built-in AI.");
  }
  // With no reason left by the time it is read, the general sentence.
  MailAI::AIError error([] { return std::string(); });
  EXPECT_EQ(error.localizedDescription(), "AI isn't available on this computer.");
}

TEST_F(MailAITest, DispatchStreamsTheWholeTextFromEitherEngine) {
  FakeSystemModel system;
  auto local = manager(Engine::automatic, true);
  // Automatic prefers the system model while it is available, even though the local one is
  // installed.
  EXPECT_EQ(elements(MailAI::stream("", "Hi", 100, {*local, system})), (std::vector<std::string>{"Echo", "Echo: Hi"}));

  // Only the reason changes; the same manager now gets the request, since the engine is chosen
  // anew each time.
  system.reason = "Off.";
  EXPECT_EQ(elements(MailAI::stream("", "Hi", 100, {*local, system})),
            (std::vector<std::string>{"Local", "Local reply"}));

  auto none = manager(Engine::local, false);
  // The error type tells the paths apart: the system model is off as well, but the explicit local
  // choice has to fail with the local engine's error, not AIError.
  EXPECT_THROW(elements(MailAI::stream("", "Hi", 100, {*none, system})), LocalModelError);
}

}  // namespace
}  // namespace quillmere
