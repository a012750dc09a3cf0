// The thread assistant panel over a scripted stream: what its summary card
// shows, the archive row, and questions with their stop, errors, late
// elements and conversation changes; and a model that never stops.
#include "models/reader/ThreadAssistantPanelModel.h"

#include <gtest/gtest.h>

#include "models/ai/MailAI.h"
#include "models/testing/AppModelFixture.h"
#include "models/testing/ScriptedGeneration.h"
#include "models/testing/TinyModelTesting.h"
#include "store/BodyState.h"

namespace quillmere {
namespace {

using namespace std::chrono_literals;
using testing::AppModelFixture;
using testing::waitUntil;

class PanelTest : public AppModelFixture {
 protected:
  void SetUp() override {
    textGeneration = generation;
    AppModelFixture::SetUp();
    auto row = message(inbox, "a", {.fromName = "Anna", .date = kNow - 600, .bodyState = BodyState::stored});
    store().saveBody(row, "The deadline is Friday.\n> quoted", "");
    message(inbox, "b", {.fromName = "Bo", .bodyState = BodyState::stored});
    ASSERT_TRUE(reloadAndWait(2));
    panel.setApp(model.get());
  }
  bool open(const std::string& id) {
    model->setSelectedThreadID(id);
    return waitUntil([&] { return !model->messages().empty() && model->openThread()->id() == id; });
  }
  // The requests of questions (the summaries' are 350 tokens).
  std::vector<size_t> questions() const {
    std::vector<size_t> found;
    for (size_t i = 0; i < generation->budgets.size(); ++i)
      if (generation->budgets[i] == MailAI::threadQuestionBudget) found.push_back(i);
    return found;
  }
  Stream<std::string>::Producer& reply(size_t request) { return generation->replies.at(request); }
  void settle() { testing::processEventsFor(50ms); }

  std::shared_ptr<testing::ScriptedGeneration> generation = std::make_shared<testing::ScriptedGeneration>();
  ThreadAssistantPanelModel panel;
};

TEST_F(PanelTest, TheSummaryCardFollowsTheModel) {
  EXPECT_FALSE(panel.hasThread());
  EXPECT_TRUE(panel.suggestions().isEmpty());
  panel.setActive(true);  // nothing open: no request
  EXPECT_TRUE(generation->replies.empty());

  ASSERT_TRUE(open("acct|a"));
  ASSERT_EQ(generation->budgets, std::vector<int>{350});  // opening asked with force
  EXPECT_EQ(panel.summaryKind(), "reading");
  EXPECT_EQ(panel.summaryBody(), "Reading the conversation\u2026");
  reply(0).yield("\u2022 Deadline");
  ASSERT_TRUE(waitUntil([&] { return panel.summaryKind() == "text"; }));
  EXPECT_EQ(panel.summaryBody(), "\u2022 Deadline");
  reply(0).yield("\u2022 Deadline Friday");
  reply(0).finish();
  ASSERT_TRUE(waitUntil([&] { return model->threadSummaries().count("acct|a"); }));
  EXPECT_EQ(panel.summaryBody(), "\u2022 Deadline Friday");

  // Another conversation fails; its failure shows only there.
  ASSERT_TRUE(open("acct|b"));
  ASSERT_EQ(generation->replies.size(), 2u);
  reply(1).fail(std::make_exception_ptr(testing::ModelError()));
  ASSERT_TRUE(waitUntil([&] { return panel.summaryKind() == "failure"; }));
  EXPECT_EQ(panel.summaryBody(), "The model file couldn't be opened.");
  ASSERT_TRUE(open("acct|a"));
  EXPECT_EQ(panel.summaryBody(), "\u2022 Deadline Friday");
  // Coming back retries the failed one.
  ASSERT_TRUE(open("acct|b"));
  EXPECT_EQ(generation->replies.size(), 3u);
  EXPECT_EQ(panel.summaryKind(), "reading");

  // Without an engine the sentence wins, even over a cached summary.
  generation->unavailable = "Download a model in Settings \u203A AI to use AI on this computer.";
  ASSERT_TRUE(open("acct|a"));
  EXPECT_EQ(panel.summaryKind(), "unavailable");
  EXPECT_EQ(panel.summaryBody(), "Download a model in Settings \u203A AI, and I'll summarize every conversation here.");
  panel.setQuestion("When?");
  EXPECT_FALSE(panel.canSend());
  EXPECT_FALSE(panel.sendFilled()) << "a button that cannot ask looks as if it could";
}

TEST_F(PanelTest, MessagesArrivingStartTheSummary) {
  panel.setActive(true);
  model->setSelectedThreadID("acct|a");  // the messages follow a moment later
  EXPECT_TRUE(generation->replies.empty());
  ASSERT_TRUE(waitUntil([&] { return generation->replies.size() == 1; }));
  EXPECT_EQ(model->summarizingThreadID(), "acct|a");
}

TEST_F(PanelTest, AQuestionStreamsItsAnswer) {
  ASSERT_TRUE(open("acct|a"));
  panel.setActive(true);
  EXPECT_FALSE(panel.canSend());
  EXPECT_FALSE(panel.sendFilled());
  EXPECT_EQ(panel.sendSymbol(), "arrow.up");

  // Blanks enable the button but ask nothing; the field keeps them.
  panel.setQuestion(" \n ");
  EXPECT_TRUE(panel.canSend());
  panel.ask();
  EXPECT_TRUE(questions().empty());
  EXPECT_EQ(panel.question(), " \n ");

  panel.setQuestion("  when is the deadline?\n");
  panel.ask();
  ASSERT_EQ(questions().size(), 1u);
  size_t q = questions()[0];
  EXPECT_EQ(generation->instructions[q],
            "Answer the question about this email conversation in one to three short sentences. Use only the "
            "conversation; if it doesn't say, say so plainly.");
  EXPECT_EQ(generation->prompts[q], "The conversation:\n\n" +
                                        MailAI::transcript(model->messages(), 7000, model->calendar()) +
                                        "\n\nQuestion: when is the deadline?");
  EXPECT_NE(generation->prompts[q].find("From: Anna\nDate: "), std::string::npos);
  EXPECT_EQ(generation->prompts[q].find("quoted"), std::string::npos);
  EXPECT_EQ(panel.question(), "  when is the deadline?\n");
  EXPECT_TRUE(panel.isAnswering());
  EXPECT_TRUE(panel.showsAnswer());
  EXPECT_TRUE(panel.answerIsPlaceholder());
  EXPECT_EQ(panel.answerText(), "Thinking\u2026");
  EXPECT_EQ(panel.sendSymbol(), "stop.fill");

  reply(q).yield("Friday");
  ASSERT_TRUE(waitUntil([&] { return panel.answer() == "Friday"; }));
  reply(q).yield("Friday, at noon.");
  reply(q).finish();
  ASSERT_TRUE(waitUntil([&] { return !panel.isAnswering(); }));
  EXPECT_EQ(panel.answer(), "Friday, at noon.");
  EXPECT_EQ(panel.answerText(), "Friday, at noon.");

  // A stream that ends without an element leaves no answer area.
  panel.ask();
  q = questions().back();
  reply(q).finish();
  ASSERT_TRUE(waitUntil([&] { return !panel.isAnswering(); }));
  EXPECT_EQ(panel.answer(), "");
  EXPECT_FALSE(panel.showsAnswer());
}

TEST_F(PanelTest, StopErrorsAndLateElements) {
  ASSERT_TRUE(open("acct|a"));
  panel.setActive(true);
  panel.setQuestion("When?");
  panel.ask();
  size_t first = questions().back();
  reply(first).yield("Fri");
  ASSERT_TRUE(waitUntil([&] { return panel.answer() == "Fri"; }));
  UUID run = panel.askRun();
  panel.ask();  // stop: the partial answer stays, no error
  EXPECT_NE(panel.askRun(), run);
  EXPECT_FALSE(panel.isAnswering());
  reply(first).yield("Friday");
  reply(first).fail(std::make_exception_ptr(CancelledError()));
  settle();
  EXPECT_EQ(panel.answer(), "Fri");
  EXPECT_EQ(panel.question(), "When?");

  // Again with the same question: a fresh run; an error shows its sentence.
  panel.ask();
  size_t second = questions().back();
  EXPECT_NE(second, first);
  EXPECT_EQ(panel.answer(), "");
  reply(second).yield("Part");
  reply(second).fail(std::make_exception_ptr(testing::ModelError()));
  ASSERT_TRUE(waitUntil([&] { return !panel.isAnswering(); }));
  EXPECT_EQ(panel.answer(), "The model file couldn't be opened.");

  // An engine cancellation of the current run shows no error.
  panel.ask();
  size_t third = questions().back();
  reply(third).yield("Half");
  reply(third).fail(std::make_exception_ptr(CancelledError()));
  ASSERT_TRUE(waitUntil([&] { return !panel.isAnswering(); }));
  EXPECT_EQ(panel.answer(), "Half");
}

TEST_F(PanelTest, AnotherConversationResetsTheQuestion) {
  ASSERT_TRUE(open("acct|a"));
  panel.setActive(true);
  panel.setQuestion("When?");
  panel.ask();
  size_t asked = questions().back();
  reply(asked).yield("Fri");
  ASSERT_TRUE(waitUntil([&] { return panel.answer() == "Fri"; }));

  ASSERT_TRUE(open("acct|b"));
  EXPECT_EQ(panel.question(), "");
  EXPECT_EQ(panel.answer(), "");
  EXPECT_FALSE(panel.isAnswering());
  EXPECT_EQ(model->summarizingThreadID(), "acct|b");
  reply(asked).yield("Friday at noon");
  reply(asked).finish();
  settle();
  EXPECT_EQ(panel.answer(), "");
  EXPECT_FALSE(panel.showsAnswer());

  // Off screen, a change of conversation does nothing; coming back resets.
  panel.setActive(false);
  panel.setQuestion("kept while away");
  ASSERT_TRUE(open("acct|a"));
  EXPECT_EQ(panel.question(), "kept while away");
  panel.setActive(true);
  EXPECT_EQ(panel.question(), "");
}

TEST_F(PanelTest, TheModelsRowsThenTheArchiveRow) {
  ASSERT_TRUE(open("acct|a"));
  // Off screen there are no rows to run; they come with the panel.
  EXPECT_TRUE(panel.suggestions().isEmpty());
  panel.runSuggestion("archive");
  EXPECT_FALSE(model->toast());
  panel.setActive(true);
  QVariantList rows = panel.suggestions();
  ASSERT_GE(rows.size(), 2);
  // The application model's rows in its order, a hairline between them but
  // none above the first; the archive row last, always below a hairline.
  auto expected = model->suggestedActions(*model->openThread());
  ASSERT_EQ(static_cast<size_t>(rows.size()), expected.size() + 1);
  for (qsizetype i = 0; i < rows.size(); ++i) {
    QVariantMap row = rows[i].toMap();
    SCOPED_TRACE(row["id"].toString().toStdString());
    if (i + 1 < rows.size()) {
      EXPECT_EQ(row["id"].toString().toStdString(), expected[static_cast<size_t>(i)].id);
    }
    EXPECT_EQ(row["separated"].toBool(), i > 0);
  }
  EXPECT_EQ(rows.first().toMap()["id"].toString(), "reply");  // no engine on this computer
  QVariantMap archiveRow = rows.last().toMap();
  EXPECT_EQ(archiveRow["id"].toString(), "archive");
  EXPECT_EQ(archiveRow["title"].toString(), "Archive this conversation");
  EXPECT_EQ(archiveRow["symbol"].toString(), "archivebox");
  EXPECT_FALSE(archiveRow["isAI"].toBool());

  // A row runs the model's own operation.
  panel.runSuggestion("reply");
  ASSERT_TRUE(model->composer());
  EXPECT_EQ(model->composer()->repliedRowID, model->messages().back().id);
  model->setComposer(std::nullopt);

  panel.runSuggestion("nonsense");
  panel.runSuggestion("archive");
  ASSERT_TRUE(model->toast());
  EXPECT_EQ(model->toast()->message, "Archived");
  EXPECT_EQ(model->toast()->symbol, "archivebox.fill");
  EXPECT_EQ(model->toast()->tone, Tone::success);
  ASSERT_TRUE(waitUntil([&] { return model->threads().size() == 1; }));
}

// A local model that would write forever is cut at the panel's 220 tokens,
// and a stop while it writes takes effect at once.
TEST_F(PanelTest, ARunawayModelIsCutAtTheBudget) {
  testing::TinyModel tiny;
  tiny.scripts = {{.after = "\n", .reply = {" la"}}};
  tiny.loop = true;
  auto manager = testing::tinyModelManager(tiny, home.home());
  auto local = testing::modelWithOpenConversation(*manager, home.home() / "tiny-data", "Sing along.");
  ASSERT_TRUE(local);

  ThreadAssistantPanelModel runaway;
  runaway.setApp(local.get());
  runaway.setQuestion("Anything?");
  runaway.ask();
  ASSERT_TRUE(waitUntil([&] { return !runaway.isAnswering(); }, std::chrono::seconds(60)));
  const std::string answer = runaway.answer().toStdString();
  size_t pieces = 0;
  for (size_t at = answer.find("la"); at != std::string::npos; at = answer.find("la", at + 2)) ++pieces;
  EXPECT_GT(pieces, 100u);
  EXPECT_LE(pieces, 220u);

  runaway.ask();
  ASSERT_TRUE(waitUntil([&] { return !runaway.answer().isEmpty(); }, std::chrono::seconds(60)));
  runaway.ask();  // stop
  EXPECT_FALSE(runaway.isAnswering());
  const QString kept = runaway.answer();
  testing::processEventsFor(200ms);
  EXPECT_EQ(runaway.answer(), kept);
}

}  // namespace
}  // namespace quillmere
