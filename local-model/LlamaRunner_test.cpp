/*
 * Runs LlamaRunner against tiny scripted models written to a temporary folder, so real loading,
 * templating, tokenising and sampling take place with a known reply. The fixture's load() writes a
 * model and opens it, replying() builds one with a single script, and texts() collects what the
 * callback received. The tests cover streaming, chat formats, hidden reasoning, early ends,
 * locking, prompt trimming and bad files; the thread count is tested without a model.
 */
#include "local-model/LlamaRunner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "local-model/LocalModelError.h"
#include "local-model/testing/TinyModel.h"
#include "tests/support/TempDir.h"

namespace quillmere {
namespace {

using testing::TinyModel;

class LlamaRunnerTest : public ::testing::Test {
 protected:
  std::unique_ptr<LlamaRunner> load(const TinyModel& model, std::uint32_t contextSize = 4096) {
    // The counter gives each model its own file, so a test can load several.
    const auto file = dir_ / ("model" + std::to_string(++files_) + ".gguf");
    model.write(file);
    // One thread: the tiny model gains nothing from more, and tests run side by side.
    return std::make_unique<LlamaRunner>(file, contextSize, 1);
  }

  // Every text the callback saw, in order.
  static std::vector<std::string> texts(LlamaRunner& runner, int maxTokens = 64, std::string user = "Hi") {
    // Every entry is the whole reply so far, not the newest piece, so back() is the final text.
    std::vector<std::string> seen;
    runner.generate("Be brief.", user, maxTokens, [&](const std::string& text) {
      seen.push_back(text);
      return true;
    });
    return seen;
  }

  static TinyModel replying(std::vector<std::string> pieces) {
    TinyModel model;
    // The script is keyed to a line break, the text the formatted prompt is expected to end with.
    model.scripts = {{.after = "\n", .reply = std::move(pieces)}};
    return model;
  }

  ::quillmere::testing::TempDir dir_{"quillmere-llama"};
  int files_ = 0;
};

TEST_F(LlamaRunnerTest, StreamsTheScriptedReplyGrowingTokenByToken) {
  auto runner = load(replying({"Hello", ",", " there"}));
  EXPECT_EQ(texts(*runner), (std::vector<std::string>{"Hello", "Hello,", "Hello, there"}));
  // Nothing carries over: the same request gets the same reply again.
  EXPECT_EQ(texts(*runner).back(), "Hello, there");
}

TEST_F(LlamaRunnerTest, FormatsEveryKindOfTemplate) {
  struct Case {
    const char* name;
    std::optional<std::string> chatTemplate;
  };
  const Case cases[] = {
      {"known to the library", "{{ '<|im_start|>' + message['role'] }}"},
      {"absent", std::nullopt},
      {"unknown to the library, with turn markers", "{{ '<|turn>' + role }}"},
      {"unknown to the library, with Gemma markers only in our fallback", "{{ '<start_of_turn>' }}"},
  };
  // The reply appears only if the prompt ends as the script expects, so one check covers the
  // library's own formatting and the fallback alike.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TinyModel model = replying({"Sure"});
    model.chatTemplate = c.chatTemplate;
    auto runner = load(model);
    EXPECT_EQ(texts(*runner), std::vector<std::string>{"Sure"});
  }

  TinyModel unknown = replying({"Sure"});
  unknown.chatTemplate = "{{ messages | nothing we know }}";
  auto runner = load(unknown);
  // Caught by hand rather than with EXPECT_THROW, because the kind and the sentence matter as well
  // as the type.
  try {
    texts(*runner);
    FAIL() << "expected templateFailed";
  } catch (const LocalModelError& error) {
    EXPECT_EQ(error.kind(), LocalModelError::Kind::templateFailed);
    EXPECT_STREQ(error.what(), "The model's chat format couldn't be prepared.");
  }
}

TEST_F(LlamaRunnerTest, ThinkingTemplatesAnswerAfterAnEmptyReasoningSection) {
  // The switch ends the prompt with "</think>\n\n", so the reply follows the
  // blank line; without it the prompt would end in a single line break.
  TinyModel model;
  model.chatTemplate = "{{ '<|im_start|>' }}{% if thinking %}<think>{% endif %}";
  // Both scripts could follow a prompt ending in a blank line; "Right" shows that the longer
  // ending was there.
  model.scripts = {{.after = "\n", .reply = {"Wrong"}}, {.after = "\n\n", .reply = {"Right"}}};
  auto runner = load(model);
  EXPECT_EQ(texts(*runner), std::vector<std::string>{"Right"});
}

TEST_F(LlamaRunnerTest, HidesReasoningAndChannelSections) {
  struct Case {
    std::vector<std::string> pieces;
    std::vector<std::string> seen;
  };
  // There is one expected text per token, since the callback runs even while nothing is visible.
  // In the first case five pieces give four empty texts, the blank line after the closing tag
  // included, and then the answer.
  const Case cases[] = {
      {{"<think>", "plan", "</think>", "\n\n", "Answer"}, {"", "", "", "", "Answer"}},
      {{"<think>", "never", "closed"}, {"", "", ""}},
      {{"<|channel>", "analysis", "<channel|>", "Done"}, {"", "", "", "Done"}},
  };
  for (const Case& c : cases) {
    auto runner = load(replying(c.pieces));
    EXPECT_EQ(texts(*runner), c.seen);
  }
}

TEST_F(LlamaRunnerTest, ACharacterOverTwoByteTokensShowsOnceComplete) {
  auto runner = load(replying({"Caf", "\xC3", "\xA9"}));
  // The lone first byte shows as U+FFFD, the bytes EF BF BD; once A9 follows, the pair reads as
  // one letter and the placeholder is gone.
  EXPECT_EQ(texts(*runner), (std::vector<std::string>{"Caf", "Caf\xEF\xBF\xBD", "Caf\xC3\xA9"}));
}

TEST_F(LlamaRunnerTest, EndsWithoutTextWhenTheEndComesFirstOrNoTokensAreAllowed) {
  // An empty script ends at the first sampled token, before the callback is reached. With a budget
  // of 0 no token is sampled at all.
  auto ending = load(replying({}));
  EXPECT_TRUE(texts(*ending).empty());
  auto talking = load(replying({"Hello"}));
  EXPECT_TRUE(texts(*talking, 0).empty());
}

TEST_F(LlamaRunnerTest, StopsAtTheBudgetOrWhenTold) {
  TinyModel model = replying({"a", "b", "c"});
  model.loop = true;
  auto runner = load(model);
  // Seven tokens of a looping three-piece script: abc, abc, a.
  EXPECT_EQ(texts(*runner, 7).back(), "abcabca");

  int calls = 0;
  // The first call returns 1 < 2 and goes on; the second returns 2 < 2 and stops, well short of
  // the 100 allowed.
  runner->generate("", "Hi", 100, [&](const std::string&) { return ++calls < 2; });
  EXPECT_EQ(calls, 2);
  // The lock was released: the next generation runs.
  EXPECT_EQ(texts(*runner, 2).back(), "ab");
}

TEST_F(LlamaRunnerTest, SerialisesConcurrentGenerations) {
  TinyModel model = replying({"x", "y"});
  model.loop = true;
  std::shared_ptr<LlamaRunner> runner = load(model);
  std::atomic<int> inside{0};
  std::atomic<bool> overlapped{false};
  std::vector<std::string> finals(4);
  std::vector<std::jthread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&, i] {
      int own = 0;
      // Each generation counts itself in at its first callback and out at its fortieth. With the
      // lock held throughout, the counter is 0 whenever a new one begins.
      runner->generate("", "Hi", 40, [&](const std::string& text) {
        // The first callback of a generation finds no other one running.
        if (own++ == 0 && inside.fetch_add(1) != 0) overlapped = true;
        finals[i] = text;
        if (own == 40) inside.fetch_sub(1);
        return true;
      });
    });
  }
  // Destroying the jthreads joins them, so finals is read only after the last write to it.
  threads.clear();
  EXPECT_FALSE(overlapped);
  // Forty tokens of one letter each.
  for (const auto& text : finals) EXPECT_EQ(text.size(), 40u);
}

TEST_F(LlamaRunnerTest, TrimsAPromptTooLongForTheContextFromTheFront) {
  auto runner = load(replying({"Kept"}), 256);
  // About 1,000 byte tokens against a context of 256: only the end survives,
  // and the end is where the assistant's turn opens.
  EXPECT_EQ(texts(*runner, 16, std::string(1000, 'q')), std::vector<std::string>{"Kept"});
}

TEST_F(LlamaRunnerTest, BadFilesFailToLoad) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty", ""},
      {"three bytes", "GGU"},
      {"magic then garbage", "GGUF" + std::string(4096, '\x7f')},
      {"renamed text file", "Dear user,\nthis is not a model.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = dir_ / "bad.gguf";
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the runner opens the file. Each case overwrites the one before.
    std::ofstream(file, std::ios::binary) << c.bytes;
    try {
      LlamaRunner runner(file, 4096);
      ADD_FAILURE() << "loaded";
    } catch (const LocalModelError& error) {
      EXPECT_EQ(error, LocalModelError(LocalModelError::Kind::loadFailed));
    }
  }
  EXPECT_THROW(LlamaRunner(dir_ / "missing.gguf", 4096), LocalModelError);
}

TEST(LlamaRunnerThreads, LeaveTwoCoresFreeFromFiveAndUseAtMostEight) {
  // 0 is what hardware_concurrency() gives when it can't tell. The reserve starts between 4 and 5
  // cores, and 10 is the first count to reach the cap.
  const std::pair<unsigned, int> cases[] = {{0, 2}, {1, 2}, {4, 2}, {5, 3}, {6, 4}, {8, 6}, {10, 8}, {64, 8}};
  for (auto [cores, threads] : cases) EXPECT_EQ(LlamaRunner::threadCount(cores), threads) << cores;
}

}  // namespace
}  // namespace quillmere
