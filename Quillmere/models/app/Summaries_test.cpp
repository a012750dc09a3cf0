// Summaries of the open conversation over a scripted stream: the guards,
// the wait for bodies, streaming, the cache, failures and leaving the
// conversation; and one real summary from the tiny model.
#include <gtest/gtest.h>

#include "models/testing/AppModelFixture.h"
#include "models/testing/ScriptedGeneration.h"
#include "models/testing/TinyModelTesting.h"
#include "store/BodyState.h"

namespace quillmere {
namespace {

using testing::AppModelFixture;
using testing::waitUntil;

class SummariesTest : public AppModelFixture {
 protected:
  void SetUp() override {
    textGeneration = generation;
    AppModelFixture::SetUp();
    first = message(inbox, "a", {.date = kNow - 600, .bodyState = BodyState::stored});
    store().saveBody(first, "Dinner on Friday at 7?", "");
    message(inbox, "b", {.fromName = "Bo", .bodyState = BodyState::stored});
    ASSERT_TRUE(reloadAndWait(2));
  }
  bool open(const std::string& id) {
    model->setSelectedThreadID(id);
    return waitUntil([&] { return !model->messages().empty() && model->openThread()->id() == id; });
  }
  // Delivers one element or the end of the latest request and lets the
  // queued calls arrive.
  void yield(const std::string& text) {
    generation->replies.back().yield(text);
    ASSERT_TRUE(waitUntil([&] { return model->summaries().liveSummary() == text; }));
  }
  void finish(size_t request, std::exception_ptr error = nullptr) {
    auto& reply = generation->replies.at(request);
    if (error)
      reply.fail(error);
    else
      reply.finish();
    testing::processEventsFor(std::chrono::milliseconds(50));
  }
  using Summary = AppModel::GeneratedSummary;
  using Failure = AppModel::SummaryFailure;

  std::shared_ptr<testing::ScriptedGeneration> generation = std::make_shared<testing::ScriptedGeneration>();
  std::int64_t first = 0;
};

TEST_F(SummariesTest, StreamsIntoLiveSummaryAndCachesTheTrimmedText) {
  ASSERT_TRUE(open("acct|a"));
  model->summarize(false);
  ASSERT_EQ(generation->replies.size(), 1u);
  EXPECT_EQ(generation->budgets[0], 350);
  EXPECT_EQ(generation->instructions[0].rfind("You summarize email conversations for a busy person.", 0), 0u);
  EXPECT_NE(generation->prompts[0].find("From: Someone\nDate: "), std::string::npos);
  EXPECT_NE(generation->prompts[0].find("\n\nDinner on Friday at 7?"), std::string::npos);
  EXPECT_EQ(model->summarizingThreadID(), "acct|a");
  EXPECT_EQ(model->summaries().liveSummary(), "");

  // Each element is the whole text: it replaces, never appends. The engine
  // named at the start stays with the summary even when it changes later.
  yield("\u2022 Dinner");
  yield("\u2022 Dinner on Friday\n");
  generation->engine = "Another";
  // Asking again while it runs starts nothing.
  model->summarize(true);
  EXPECT_EQ(generation->replies.size(), 1u);
  finish(0);
  EXPECT_EQ(model->threadSummaries().at("acct|a"), (Summary{"\u2022 Dinner on Friday", "Tiny"}));
  EXPECT_EQ(model->summarizingThreadID(), std::nullopt);
  EXPECT_EQ(model->summaries().liveSummary(), "\u2022 Dinner on Friday\n");
  EXPECT_EQ(model->summaries().liveSummaryEngine(), "Tiny");
  EXPECT_EQ(model->summaries().summaryFailure(), std::nullopt);

  // Cached: never summarised again, not even with force.
  model->summarize(true);
  model->summarize(false);
  EXPECT_EQ(generation->replies.size(), 1u);
}

TEST_F(SummariesTest, GuardsStartNothing) {
  model->summarize(true);  // nothing open
  generation->unavailable = "Download a model in Settings \u203A AI to use AI on this computer.";
  ASSERT_TRUE(open("acct|a"));
  model->summarize(true);
  EXPECT_TRUE(generation->replies.empty());
  EXPECT_EQ(model->summarizingThreadID(), std::nullopt);
  EXPECT_EQ(model->summaries().summaryFailure(), std::nullopt);
}

TEST_F(SummariesTest, EmptyResultsFailUntilForced) {
  ASSERT_TRUE(open("acct|a"));
  for (const char* blank : {"", " \n\t "}) {
    SCOPED_TRACE(std::string("\"") + blank + "\"");
    size_t request = generation->replies.size();
    model->summarize(true);
    ASSERT_EQ(generation->replies.size(), request + 1);
    if (*blank) generation->replies.back().yield(blank);
    finish(request);
    EXPECT_EQ(model->summaries().summaryFailure(), (Failure{"acct|a", "Couldn't summarize this conversation."}));
    EXPECT_FALSE(model->threadSummaries().count("acct|a"));
    model->summarize(false);
    EXPECT_EQ(generation->replies.size(), request + 1);
  }
}

TEST_F(SummariesTest, ErrorsAfterPartialTextAndCancellations) {
  ASSERT_TRUE(open("acct|a"));
  model->summarize(false);
  yield("\u2022 Din");
  finish(0, std::make_exception_ptr(testing::ModelError()));
  EXPECT_EQ(model->summaries().summaryFailure(), (Failure{"acct|a", "The model file couldn't be opened."}));
  EXPECT_EQ(model->summaries().liveSummary(), "\u2022 Din");
  EXPECT_FALSE(model->threadSummaries().count("acct|a"));
  EXPECT_EQ(model->summarizingThreadID(), std::nullopt);

  // Retried with force; a cancellation from the engine records nothing.
  model->summarize(true);
  EXPECT_EQ(model->summaries().summaryFailure(), std::nullopt);
  ASSERT_EQ(generation->replies.size(), 2u);
  finish(1, std::make_exception_ptr(CancelledError()));
  EXPECT_EQ(model->summaries().summaryFailure(), std::nullopt);
  EXPECT_EQ(model->summarizingThreadID(), std::nullopt);

  // A failure elsewhere replaces this one, which may then be tried again.
  model->summarize(false);
  ASSERT_EQ(generation->replies.size(), 3u);
  finish(2, std::make_exception_ptr(testing::ModelError()));
  ASSERT_TRUE(open("acct|b"));
  model->summarize(false);
  finish(3);
  EXPECT_EQ(model->summaries().summaryFailure()->threadID, "acct|b");
  ASSERT_TRUE(open("acct|a"));
  model->summarize(false);
  EXPECT_EQ(generation->replies.size(), 5u);
}

TEST_F(SummariesTest, LeavingTheConversationDropsItsSummary) {
  ASSERT_TRUE(open("acct|a"));
  model->summarize(false);
  yield("\u2022 Dinner");
  // Left without a new summary: the job notices at its next element.
  ASSERT_TRUE(open("acct|b"));
  EXPECT_EQ(model->summarizingThreadID(), "acct|a");
  generation->replies[0].yield("\u2022 Dinner on Friday");
  ASSERT_TRUE(waitUntil([&] { return !model->summarizingThreadID(); }));
  EXPECT_EQ(model->summaries().liveSummary(), "\u2022 Dinner");
  finish(0);
  EXPECT_TRUE(model->threadSummaries().empty());
  EXPECT_EQ(model->summaries().summaryFailure(), std::nullopt);

  // A new summary replaces a running one; the old one's late elements and
  // end are ignored.
  ASSERT_TRUE(open("acct|a"));
  model->summarize(false);
  ASSERT_EQ(generation->replies.size(), 2u);
  ASSERT_TRUE(open("acct|b"));
  model->summarize(true);
  ASSERT_EQ(generation->replies.size(), 3u);
  EXPECT_EQ(model->summarizingThreadID(), "acct|b");
  generation->replies[1].yield("late");
  finish(1);
  yield("\u2022 From Bo");
  EXPECT_EQ(model->summarizingThreadID(), "acct|b");
  finish(2);
  EXPECT_EQ(model->threadSummaries().size(), 1u);
  EXPECT_EQ(model->threadSummaries().at("acct|b").text, "\u2022 From Bo");
  // The dropped conversation can be summarised later.
  ASSERT_TRUE(open("acct|a"));
  model->summarize(false);
  EXPECT_EQ(generation->replies.size(), 4u);
}

TEST_F(SummariesTest, WaitsAtMostTwentyPausesForBodies) {
  message(inbox, "c", {.date = kNow - 30});
  ASSERT_TRUE(reloadAndWait(3));
  ASSERT_TRUE(open("acct|c"));
  model->summarize(false);
  EXPECT_EQ(model->summarizingThreadID(), "acct|c");
  for (int pause = 1; pause < 20; ++pause) timers->advance(0.15);
  EXPECT_TRUE(generation->replies.empty());
  timers->advance(0.15);
  ASSERT_EQ(generation->replies.size(), 1u);
  EXPECT_NE(generation->prompts[0].find("From: Someone"), std::string::npos);
  finish(0);

  // A body that arrives ends the wait at the next pause.
  message(inbox, "d", {.date = kNow - 20});
  ASSERT_TRUE(reloadAndWait(4));
  ASSERT_TRUE(open("acct|d"));
  model->summarize(false);
  timers->advance(0.15);
  timers->advance(0.15);
  const std::int64_t d = model->messages().front().id;
  store().saveBody(d, "Body now here", "");
  ASSERT_TRUE(waitUntil([&] { return model->messages().front().isBodyLoaded; }));
  EXPECT_TRUE(generation->replies.size() == 1u);
  timers->advance(0.15);
  ASSERT_EQ(generation->replies.size(), 2u);
  EXPECT_NE(generation->prompts[1].find("Body now here"), std::string::npos);

  // Leaving during the wait ends the job without a request.
  message(inbox, "e", {.date = kNow - 10});
  ASSERT_TRUE(reloadAndWait(5));
  ASSERT_TRUE(open("acct|e"));
  model->summarize(false);
  ASSERT_TRUE(open("acct|b"));
  timers->advance(3);
  EXPECT_EQ(generation->replies.size(), 2u);
  EXPECT_EQ(model->summarizingThreadID(), std::nullopt);
}

// The application's path: MailAI picks the local model, which loads the
// generated file and writes a real summary.
TEST_F(SummariesTest, TheTinyModelWritesASummary) {
  testing::TinyModel tiny;
  tiny.scripts = {{.after = "\n", .reply = {"\u2022 Dinner", " on Friday", " at 7.\n"}}};
  auto manager = testing::tinyModelManager(tiny, home.home());
  auto tinyApp = testing::modelWithOpenConversation(*manager, home.home() / "tiny-data", "Dinner on Friday at 7?");
  ASSERT_TRUE(tinyApp);
  AppModel& local = *tinyApp;

  std::vector<std::string> seen;
  QObject::connect(&local.summaries(), &Summaries::liveSummaryChanged,
                   [&] { seen.push_back(local.summaries().liveSummary()); });
  local.summarize(false);
  ASSERT_TRUE(waitUntil([&] { return !local.summarizingThreadID(); }, std::chrono::seconds(60)));
  EXPECT_EQ(local.summaries().summaryFailure(), std::nullopt);
  EXPECT_EQ(local.threadSummaries().at("acct|a"), (Summary{"\u2022 Dinner on Friday at 7.", "Tiny"}));
  EXPECT_NE(std::find(seen.begin(), seen.end(), "\u2022 Dinner on Friday"), seen.end());
}

}  // namespace
}  // namespace quillmere
