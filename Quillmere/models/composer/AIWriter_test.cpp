// The composer's AI writer over a scripted stream: what each request sends
// and says, how elements reach the draft, the versions for undo and redo,
// failures, Stop and runs overtaken by newer ones; the bar's decisions; and
// a reply written by the generated tiny model.
#include <gtest/gtest.h>

#include "models/composer/AIWriterRules.h"
#include "models/composer/ComposerView.h"
#include "models/testing/AppModelComposerFixture.h"
#include "models/testing/ScriptedGeneration.h"
#include "models/testing/TinyModelTesting.h"
#include "store/BodyState.h"

namespace quillmere {
namespace {

using testing::processEventsFor;
using testing::waitUntil;

// Drives a real ComposerView and its writer, with the generation service replaced by a script the
// test feeds by hand. A test composes a draft, asks for something, waits with requested() until
// the request has arrived, and then plays the model through element(), run() or end().
class AIWriterTest : public testing::AppModelComposerFixture {
 protected:
  void SetUp() override {
    // Set before the base SetUp, so that what it builds can already find the scripted service. The
    // stored kShowsAIKey value is removed so that one left by an earlier test can't decide what
    // this one shows.
    textGeneration = generation;
    Settings::standard().remove(ComposerView::kShowsAIKey);
    AppModelComposerFixture::SetUp();
  }

  ComposerDraft newDraft(const std::string& to = "", const std::string& body = "") {
    ComposerDraft draft;
    draft.title = "New message";
    draft.accountID = "acct";
    draft.to = to;
    draft.body = body;
    return draft;
  }
  // A reply to the open conversation "t1" (one message from Bo).
  ComposerDraft replyDraft(const std::string& body = "") {
    // The message is stored once per test and its row reused, so a test can compose several
    // replies to the same conversation. The checks in here use EXPECT because ASSERT needs a
    // function returning void.
    if (!replied) {
      replied = message(inbox, "t1", {.subject = "Lunch?", .fromName = "Bo", .bodyState = BodyState::stored});
      store().saveBody(*replied, "Lunch on Friday?", "");
      EXPECT_TRUE(open("t1", 1));
    }
    ComposerDraft draft = newDraft("Bo <bo@example.com>", body);
    draft.title = "Re: Lunch?";
    draft.repliedRowID = replied;
    draft.repliedThreadID = "acct|t1";
    return draft;
  }
  // The model gets a copy before the draft is moved into the view. writer is taken from the view
  // made here, so each compose replaces it, and a test that has reset the view must compose again
  // before it uses writer.
  void compose(ComposerDraft draft, ComposerView::Style style = ComposerView::Style::full) {
    model->setComposer(draft);
    view = std::make_unique<ComposerView>(model.get(), std::move(draft), style, timers);
    writer = view->writer();
  }

  // Waits until `count` requests have reached the service.
  bool requested(size_t count) { return waitUntil([&] { return generation->replies.size() >= count; }); }
  // The latest request's next element; waits until the body shows `body`.
  void element(const std::string& text, const QString& body) {
    generation->replies.back().yield(text);
    // A failing ASSERT leaves this helper and not the calling test, which goes on with its next
    // line.
    ASSERT_TRUE(waitUntil([&] { return view->body() == body; })) << view->body().toStdString();
  }
  // Ends request `index` (the latest by default) and lets its end arrive.
  void end(std::exception_ptr error = nullptr, std::optional<size_t> index = std::nullopt) {
    // With no request recorded the default index wraps around to the largest size_t, and at()
    // throws instead of reading outside the list.
    auto& reply = generation->replies.at(index.value_or(generation->replies.size() - 1));
    if (error)
      reply.fail(error);
    else
      reply.finish();
    // A fixed wait, because some ends are meant to change nothing and so offer no condition to
    // wait for.
    processEventsFor(std::chrono::milliseconds(60));
  }
  // A whole run: `texts` streamed, then finished.
  void run(const std::vector<std::string>& texts) {
    for (const auto& text : texts) generation->replies.back().yield(text);
    end();
  }
  // A body as the writer leaves it: the text and the account's signature.
  static QString signed_(const std::string& text) { return QString::fromStdString(text + "\n\n" + kSignature); }
  std::vector<QString> versions() const { return writer->history().entries(); }
  size_t saves() const { return static_cast<size_t>(std::count(nudges.begin(), nudges.end(), "acct")); }

  std::shared_ptr<testing::ScriptedGeneration> generation = std::make_shared<testing::ScriptedGeneration>();
  std::unique_ptr<ComposerView> view;
  AIWriter* writer = nullptr;
  std::optional<std::int64_t> replied;
};

std::exception_ptr modelError() { return std::make_exception_ptr(testing::ModelError()); }

// The budget constant of a row names the request it should become: new mail, reply or change. The
// two rows with 0 are a blank instruction for a new message, and an empty one for a reply that
// already has text.
TEST_F(AIWriterTest, RequestsAndTheirStatus) {
  struct Case {
    const char* name;
    bool reply;
    std::string to, body, intent;
    ComposerView::Style style = ComposerView::Style::full;
    std::string subject;
    int budget;  // 0: nothing is sent
    std::string status;
  } cases[] = {
      {"new message to a named person", false, "Priya Shah <p@x.org>, bo@y.org", "", "ask for the numbers", {}, "",
       MailAI::newMailBudget, "Writing your email to Priya Shah\u2026"},
      {"new message to an address", false, "p@x.org", "", "ask for the numbers", {}, "", MailAI::newMailBudget,
       "Writing your email to p@x.org\u2026"},
      {"new message to nobody", false, "", "", "ask for the numbers", {}, "", MailAI::newMailBudget,
       "Writing your email\u2026"},
      {"new message, empty field", false, "p@x.org", "", "  ", {}, "", 0, ""},
      {"reply without instruction", true, "", "", "", {}, "", MailAI::replyBudget,
       "Reading the conversation and writing a reply\u2026"},
      {"reply with one", true, "", "\n", "Say YES", {}, "", MailAI::replyBudget,
       "Writing a reply that will say yes\u2026"},
      {"change", false, "p@x.org", "Hi Priya", "shorter", {}, "", MailAI::rewriteBudget, "Changing your draft\u2026"},
      {"text and an empty field", true, "", "Hi Bo", "", {}, "", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptied per row, so that requested(1) and index 0 below mean this row's own request.
    generation->replies.clear();
    generation->budgets.clear();
    compose(c.reply ? replyDraft(c.body) : newDraft(c.to, c.body), c.style);
    writer->setIntent(QString::fromStdString(c.intent));
    writer->submitAIRequest();
    if (c.budget == 0) {
      // That nothing is sent can't be waited for as a condition, so events get 60 ms in which a
      // wrong request would show.
      processEventsFor(std::chrono::milliseconds(60));
      EXPECT_TRUE(generation->replies.empty());
      EXPECT_FALSE(view->isWriting());
      continue;
    }
    ASSERT_TRUE(requested(1));
    EXPECT_EQ(generation->budgets[0], c.budget);
    EXPECT_TRUE(view->isWriting());
    EXPECT_TRUE(view->showsAIText());
    EXPECT_EQ(writer->status().toStdString(), c.status);
    view.reset();  // stops the run
  }
}

TEST_F(AIWriterTest, PromptsCarryNameSamplesConversationAndTheTextWithoutSignature) {
  // Four texts in Sent: the three newest are the samples.
  for (int i = 0; i < 4; ++i) {
    // The dates rise with i, so sample 3 is the newest and sample 0 the one left out when three
    // are asked for.
    auto row = message(sent, "s" + std::to_string(i), {.date = kNow - 1000 + i});
    store().saveBody(row, "Sample " + std::to_string(i) + ": " + std::string(70, 'a' + i), "");
  }
  const auto samples = store().writingSamples("acct", 3);
  ASSERT_EQ(samples.size(), 3u);

  compose(newDraft("Priya Shah <p@x.org>"));
  writer->setIntent("ask for the numbers ");
  writer->submitAIRequest();
  ASSERT_TRUE(requested(1));
  // The expectation is built with MailAI itself, so the test pins the arguments and not the
  // wording: the field without its trailing space, the recipient by name, and true for the subject
  // line.
  auto expected = MailAI::composeRequest("ask for the numbers", "Priya Shah", "", "Ann Me", true, samples);
  EXPECT_EQ(generation->instructions[0], expected.instructions);
  EXPECT_EQ(generation->prompts[0], expected.prompt);

  // A typed subject, or the docked style, asks for no subject line.
  compose(newDraft("p@x.org"), ComposerView::Style::docked);
  writer->writeWithAI("thank them");
  ASSERT_TRUE(requested(2));
  EXPECT_EQ(generation->instructions[1],
            MailAI::composeRequest("thank them", "p@x.org", "", "Ann Me", false, samples).instructions);

  compose(replyDraft());
  writer->chooseStarter(4);
  ASSERT_TRUE(requested(3));
  expected = MailAI::replyRequest(model->messages(), "Ann Me", "Ask a clarifying question", samples, model->calendar());
  EXPECT_EQ(generation->prompts[2], expected.prompt);

  // A change leaves the signature out and sends the conversation of a reply.
  compose(replyDraft("  Hi Bo,\nFriday works. \n\n" + std::string(kSignature) + "\n"));
  writer->polishWithAI();
  ASSERT_TRUE(requested(4));
  expected = MailAI::rewriteRequest("Hi Bo,\nFriday works.", AIWriterRules::kPolishInstruction, model->messages(),
                                    model->calendar());
  EXPECT_EQ(generation->prompts[3], expected.prompt);
  EXPECT_EQ(writer->status(), "Polishing your draft\u2026");
}

TEST_F(AIWriterTest, StartersAndTheUnavailableEngine) {
  compose(newDraft());
  // On a new message a starter puts its text into the field, which gets the focus, and waits for
  // the user to finish it. The same call on a reply sends a request at once, as further down.
  writer->chooseStarter(1);
  EXPECT_EQ(writer->intent(), "Ask for a meeting about ");
  EXPECT_EQ(view->focus(), "ai");
  EXPECT_EQ(writer->actionTitle(), "Write");
  processEventsFor(std::chrono::milliseconds(30));
  EXPECT_TRUE(generation->replies.empty()) << "a new-message starter sends nothing by itself";

  generation->unavailable = "Download a model in Settings \u203A AI to use AI on this computer.";
  writer->refresh();
  EXPECT_EQ(writer->unavailableMessage().toStdString(), *generation->unavailable);
  // The field still holds the starter's text, so this would send a request if an engine could run.
  // The reply starter below takes another path and must be held back as well.
  writer->submitAIRequest();
  writer->polishWithAI();
  compose(replyDraft());
  writer->chooseStarter(0);
  processEventsFor(std::chrono::milliseconds(60));
  EXPECT_TRUE(generation->replies.empty()) << "nothing is sent while no engine can run";
  EXPECT_FALSE(view->isWriting());

  generation->unavailable.reset();
  writer->refresh();
  EXPECT_EQ(writer->unavailableMessage(), "");
  EXPECT_TRUE(writer->showsStarters());
  writer->chooseStarter(2);
  ASSERT_TRUE(requested(1));
  EXPECT_EQ(writer->status(), "Writing a reply that will decline politely\u2026");
}

// The versions of the body through a sequence of runs, edits, undo and redo,
// failures and Stop.
TEST_F(AIWriterTest, VersionsForUndoAndRedo) {
  compose(newDraft("bo@y.org"));
  // First run on an empty body.
  writer->setIntent("ask Bo to lunch");
  writer->submitAIRequest();
  ASSERT_TRUE(requested(1));
  element("Hi Bo,", signed_("Hi Bo,"));
  EXPECT_EQ(versions(), std::vector<QString>{""}) << "partial text is no version";
  element("Hi Bo,\nLunch on Friday?", signed_("Hi Bo,\nLunch on Friday?"));
  end();
  const QString first = signed_("Hi Bo,\nLunch on Friday?");
  EXPECT_EQ(versions(), (std::vector<QString>{"", first}));
  EXPECT_EQ(writer->history().cursor(), 1);
  EXPECT_EQ(view->aiDraft(), first);
  EXPECT_EQ(writer->intent(), "") << "a completed run clears the field";
  EXPECT_FALSE(view->isWriting());
  EXPECT_TRUE(writer->showsFooter());

  // Undo to the first version and back.
  writer->stepAIHistory(-1);
  EXPECT_EQ(view->body(), "");
  // Version 0 is what the body held before any AI text, so going back to it also takes away
  // aiDraft.
  EXPECT_EQ(view->aiDraft(), std::nullopt);
  EXPECT_FALSE(view->showsAIText());
  // Already at the first version: the step changes nothing and the cursor stays at 0.
  writer->stepAIHistory(-1);
  EXPECT_EQ(writer->history().cursor(), 0);
  writer->stepAIHistory(1);
  EXPECT_EQ(view->body(), first);
  EXPECT_EQ(view->aiDraft(), first);
  EXPECT_TRUE(writer->showsFooter());

  // Edited, then changed: the edit becomes a version of its own.
  const QString edited = signed_("Hi Bo, lunch on Friday or Monday?");
  // A typed edit is not yet a version. It is recorded when the next request starts, so that undo
  // can return to it.
  view->setBody(edited);
  EXPECT_FALSE(writer->showsFooter()) << "the first edit hides the footer";
  writer->setIntent("friendlier");
  writer->submitAIRequest();
  ASSERT_TRUE(requested(2));
  EXPECT_EQ(versions(), (std::vector<QString>{"", first, edited}));
  run({"Hey Bo! Lunch Friday or Monday?"});
  const QString changed = signed_("Hey Bo! Lunch Friday or Monday?");
  EXPECT_EQ(versions(), (std::vector<QString>{"", first, edited, changed}));
  writer->stepAIHistory(-1);
  EXPECT_EQ(view->body(), edited);
  EXPECT_EQ(view->aiDraft(), edited) << "a restored version other than the first counts as AI text";

  // After an undo, a failing run keeps the later versions for redo.
  writer->polishWithAI();
  ASSERT_TRUE(requested(3));
  element("Hey Bo", signed_("Hey Bo"));
  // The failed run adds no version and drops none, so body and history part here: the body shows
  // the partial text while the cursor stays at 2 and aiDraft stays the edited text.
  end(modelError());
  EXPECT_EQ(writer->error(), "The model file couldn't be opened.");
  EXPECT_TRUE(writer->showsError());
  EXPECT_FALSE(writer->showsFooter());
  EXPECT_EQ(view->body(), signed_("Hey Bo")) << "text that arrived before the failure stays";
  EXPECT_EQ(versions(), (std::vector<QString>{"", first, edited, changed}));
  EXPECT_EQ(view->aiDraft(), edited);
  EXPECT_TRUE(writer->canRedo());

  // A failure before any text puts the start body back.
  writer->stepAIHistory(-1);
  // The step counts from the cursor, not from the shown text: 2 becomes 1, and the partial "Hey
  // Bo" is replaced by the first text.
  ASSERT_EQ(view->body(), first);
  writer->polishWithAI();
  ASSERT_TRUE(requested(4));
  EXPECT_EQ(writer->error(), "") << "a new request clears the error";
  end(modelError());
  EXPECT_EQ(view->body(), first);
  EXPECT_EQ(writer->error(), "The model file couldn't be opened.");

  // After an undo, a completing run drops the later versions.
  EXPECT_EQ(writer->history().cursor(), 1);
  // Starts at cursor 1 of four versions. On completion indexes 2 and 3, the edit and the
  // friendlier text, are dropped and the new text becomes index 2.
  writer->changeWithAI("shorter", "Making it shorter\u2026");
  ASSERT_TRUE(requested(5));
  run({"Lunch Friday?"});
  EXPECT_EQ(versions(), (std::vector<QString>{"", first, signed_("Lunch Friday?")}));
  EXPECT_FALSE(writer->canRedo());

  // Stop keeps the partial text as the last version and the field as it was.
  writer->setIntent("longer");
  writer->submitAIRequest();
  ASSERT_TRUE(requested(6));
  element("Lunch on Friday, Bo", signed_("Lunch on Friday, Bo"));
  // Unlike a failure, Stop records the text that has arrived. Unlike a completion, it leaves the
  // instruction in the field, so the request can be sent again.
  writer->stopAI();
  EXPECT_FALSE(view->isWriting());
  EXPECT_EQ(writer->intent(), "longer");
  EXPECT_EQ(versions(), (std::vector<QString>{"", first, signed_("Lunch Friday?"), signed_("Lunch on Friday, Bo")}));
  EXPECT_TRUE(generation->replies.back().isCancelled()) << "the generation behind it stops";
}

TEST_F(AIWriterTest, LateElementsOfStoppedAndOvertakenRunsChangeNothing) {
  compose(newDraft("bo@y.org", "Hi Bo"));
  writer->polishWithAI();
  ASSERT_TRUE(requested(1));
  auto stopped = generation->replies[0];
  element("Hi Bo!", signed_("Hi Bo!"));
  // Queued before Stop, delivered after it.
  stopped.yield("Hi Bo! Late");
  // No events are processed between the yield above and this call, so "Late" is still on its way
  // when the run is stopped.
  writer->stopAI();
  stopped.yield("Hi Bo! Later");
  stopped.finish();
  processEventsFor(std::chrono::milliseconds(60));
  EXPECT_EQ(view->body(), signed_("Hi Bo!"));
  EXPECT_EQ(writer->error(), "");

  // A newer run overtakes a running one; the older's elements, end and
  // failure are dropped.
  writer->polishWithAI();
  ASSERT_TRUE(requested(2));
  auto older = generation->replies[1];
  older.yield("Older");
  writer->changeWithAI("shorter", "Making it shorter\u2026");
  ASSERT_TRUE(requested(3));
  // Starting the new run cancels the older one. The element sent before that and the failure sent
  // after it must reach neither the body nor the error line.
  EXPECT_TRUE(older.isCancelled());
  older.yield("Older, later");
  older.fail(modelError());
  processEventsFor(std::chrono::milliseconds(60));
  EXPECT_EQ(view->body(), signed_("Hi Bo!"));
  EXPECT_TRUE(view->isWriting());
  EXPECT_EQ(writer->status(), "Making it shorter\u2026");
  EXPECT_EQ(writer->error(), "");
  element("Bo!", signed_("Bo!"));
  end();
  EXPECT_EQ(view->aiDraft(), signed_("Bo!"));
}

// Three things must hold for a subject to be taken: full style, a new message, and a subject field
// with nothing but blanks in it. Each row with false breaks one of them.
TEST_F(AIWriterTest, TheSubjectComesFromAFullNewMessageOnly) {
  struct Case {
    const char* name;
    bool reply;
    ComposerView::Style style;
    std::string subject;
    bool takesSubject;
  } cases[] = {
      {"full, no subject", false, ComposerView::Style::full, "", true},
      {"full, blank subject", false, ComposerView::Style::full, " \t", true},
      {"docked", false, ComposerView::Style::docked, "", false},
      {"subject typed", false, ComposerView::Style::full, "Numbers", false},
      {"reply", true, ComposerView::Style::full, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    generation->replies.clear();
    ComposerDraft draft = c.reply ? replyDraft() : newDraft("p@x.org");
    draft.subject = c.subject;
    compose(draft, c.style);
    writer->writeWithAI("send the numbers");
    ASSERT_TRUE(requested(1));
    generation->replies.back().yield("Subject: Quarterly");
    processEventsFor(std::chrono::milliseconds(40));
    if (c.takesSubject) {
      EXPECT_EQ(view->subject().toStdString(), c.subject) << "nothing changes while the line arrives";
      EXPECT_EQ(view->body(), "");
      // The same element is split in two here and goes whole into the body in the other branch,
      // where the subject field must stay as it was.
      element("Subject: Quarterly numbers\n\nHi Priya,", signed_("Hi Priya,"));
      EXPECT_EQ(view->subject(), "Quarterly numbers");
      end();
      EXPECT_EQ(versions(), (std::vector<QString>{"", signed_("Hi Priya,")})) << "the subject is no part of a version";
    } else {
      element("Subject: Quarterly numbers\n\nHi Priya,", signed_("Subject: Quarterly numbers\n\nHi Priya,"));
      EXPECT_EQ(view->subject().toStdString(), c.subject);
    }
    // The runs of the second branch are still open at this point; dropping the view stops them
    // before the next row clears the replies.
    view.reset();
  }
}

TEST_F(AIWriterTest, WhiteSpaceElementsAndFailuresBeforeText) {
  compose(newDraft("p@x.org"));
  writer->setIntent("hello");
  writer->submitAIRequest();
  ASSERT_TRUE(requested(1));
  // Both elements hold white space alone, so neither makes a body. The run then ends without an
  // error, yet must leave things as they were: no new version, no aiDraft, and the instruction
  // still in the field.
  generation->replies.back().yield(" \n ");
  generation->replies.back().yield("\r");
  end();
  EXPECT_EQ(view->body(), "");
  EXPECT_EQ(versions(), std::vector<QString>{""}) << "a run that applied no text records no version";
  EXPECT_EQ(view->aiDraft(), std::nullopt);
  EXPECT_EQ(writer->intent(), "hello") << "nor clears the field";
  EXPECT_FALSE(view->isWriting());
  EXPECT_FALSE(writer->showsFooter());
}

TEST_F(AIWriterTest, StreamedElementsSaveOnceAfterTheLast) {
  compose(newDraft("p@x.org"));
  // Lets the save of the freshly opened draft pass, so that it isn't counted below. The test moves
  // this clock itself, in seconds.
  timers->advance(2);
  const size_t before = saves();  // the draft with its recipient, once
  writer->writeWithAI("hello");
  ASSERT_TRUE(requested(1));
  std::string text;
  for (int i = 0; i < 30; ++i) {
    text += "word ";
    // Thirty elements 0.1 s apart make 3 s, twice the 1.5 s delay checked below (1.4 s is too
    // early, 0.1 s more is enough). A delay that didn't restart with each element would save in
    // the middle of the run.
    timers->advance(0.1);
    // The text ends with the blank after its last word, which the writer removes; the expected
    // body is therefore one character shorter.
    element(text, signed_(text.substr(0, text.size() - 1)));
  }
  end();
  timers->advance(1.4);
  EXPECT_EQ(saves(), before);
  timers->advance(0.1);
  EXPECT_EQ(saves(), before + 1);
  auto stored = store().dirtyDrafts("acct");
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].message.text, signed_(text.substr(0, text.size() - 1)).toStdString());
}

TEST_F(AIWriterTest, BadInputKeepsTheBodyConsistent) {
  compose(newDraft("p@x.org", "Hi"));
  writer->polishWithAI();
  ASSERT_TRUE(requested(1));
  const std::string megabyte(1 << 20, 'x');
  element(megabyte, signed_(megabyte));
  // The account goes while the run writes: the signature of the start stays.
  bool removed = false;
  // Removal finishes later, through the callback. The wait needs both the callback and the account
  // gone from the model before the next element is sent.
  model->removeAccount("acct", [&] { removed = true; });
  ASSERT_TRUE(waitUntil([&] { return removed && !model->account("acct"); }));
  element("Short", signed_("Short"));
  end();
  EXPECT_EQ(view->aiDraft(), signed_("Short"));
  // A model that never stops: Stop ends it at its next element.
  writer->polishWithAI();
  ASSERT_TRUE(requested(2));
  auto endless = generation->replies.back();
  for (int i = 0; i < 20; ++i) endless.yield("la la " + std::to_string(i));
  writer->stopAI();
  // The result tells the producer whether its run is still wanted; false is what lets an endless
  // model stop.
  EXPECT_FALSE(endless.yield("la"));
  processEventsFor(std::chrono::milliseconds(40));
  EXPECT_FALSE(view->isWriting());
  // Compared with the history and not with a fixed text: whatever the body shows after Stop must
  // also be its last version.
  EXPECT_EQ(view->body(), writer->history().entries().back());
}

// What the bar shows, decided from the writer's state.
TEST_F(AIWriterTest, BarDecisions) {
  using Bar = AIWriter::Bar;
  compose(replyDraft());
  Bar bar = writer->bar();
  EXPECT_FALSE(bar.unavailableMessage);
  EXPECT_TRUE(bar.showsStarters);
  EXPECT_TRUE(bar.startersForReply);
  EXPECT_EQ(writer->starters().size(), 5);
  EXPECT_EQ(bar.placeholder, "Describe your reply, like \u201Cyes, but next week\u201D");
  EXPECT_EQ(bar.actionTitle, "");
  EXPECT_FALSE(bar.showsChangeTools || bar.showsHistoryButtons || bar.showsError || bar.showsFooter);

  writer->chooseStarter(2);
  ASSERT_TRUE(requested(1));
  bar = writer->bar();
  EXPECT_FALSE(bar.showsStarters) << "chips go while writing";
  EXPECT_FALSE(bar.showsFooter);
  EXPECT_EQ(bar.status, "Writing a reply that will decline politely\u2026");
  element("Thanks, but I can't.", signed_("Thanks, but I can't."));
  EXPECT_FALSE(writer->bar().showsStarters);
  end();
  bar = writer->bar();
  EXPECT_FALSE(bar.showsStarters) << "and stay away while the body holds text";
  EXPECT_TRUE(bar.showsChangeTools);
  EXPECT_EQ(bar.placeholder, "Describe your change");
  EXPECT_TRUE(bar.showsHistoryButtons);
  EXPECT_TRUE(bar.canUndo);
  EXPECT_FALSE(bar.canRedo);
  EXPECT_TRUE(bar.showsFooter);
  EXPECT_EQ(bar.footer, "Written on this computer by Tiny. It can make mistakes, so read it before you send.");

  writer->setIntent("shorter");
  EXPECT_EQ(writer->bar().actionTitle, "Change");
  // An instruction in the field brings its Change button, and the fixed change tools go until the
  // field is empty again.
  EXPECT_FALSE(writer->bar().showsChangeTools);
  writer->setIntent("");
  EXPECT_TRUE(writer->bar().showsChangeTools);

  writer->stepAIHistory(-1);
  bar = writer->bar();
  EXPECT_TRUE(bar.showsStarters);
  EXPECT_FALSE(bar.canUndo);
  EXPECT_TRUE(bar.canRedo);
  EXPECT_TRUE(bar.showsHistoryButtons);
  EXPECT_FALSE(bar.showsFooter) << "the first version is no AI text";

  // A failed run: the error line takes the footer's place.
  writer->stepAIHistory(1);
  writer->polishWithAI();
  ASSERT_TRUE(requested(2));
  EXPECT_FALSE(writer->bar().showsHistoryButtons) << "hidden while writing";
  end(modelError());
  bar = writer->bar();
  EXPECT_TRUE(bar.showsError);
  EXPECT_FALSE(bar.showsFooter);

  // A new message gets its four chips.
  compose(newDraft());
  EXPECT_FALSE(writer->bar().startersForReply);
  ASSERT_EQ(writer->starters().size(), 4);
  EXPECT_EQ(writer->starters()[0].toMap()["title"], "Follow up on\u2026");
  EXPECT_EQ(writer->bar().placeholder, "Describe your message");
}

// The application's path: the reply is written by the generated model into
// the body, and the footer names that model.
TEST_F(AIWriterTest, TheTinyModelWritesAReply) {
  // Runs without the scripted service and the fixture's model: tiny supplies the generated model,
  // and local is an application model of its own with a conversation already open.
  testing::TinyModel tiny;
  tiny.scripts = {{.after = "\n", .reply = {"Friday", " works", " for me."}}};
  auto manager = testing::tinyModelManager(tiny, home.home());
  auto local = testing::modelWithOpenConversation(*manager, home.home() / "tiny-data", "Lunch on Friday?");
  ASSERT_TRUE(local);
  ComposerDraft draft = newDraft("someone@example.com");
  // The replied row is what makes this draft a reply, so starter 0 writes at once without an
  // instruction.
  draft.repliedRowID = local->messages().front().id;
  local->setComposer(draft);
  // Declared after local, so it is destroyed first and doesn't outlive the model it points to.
  ComposerView reply(local.get(), draft, ComposerView::Style::docked, timers);
  reply.writer()->chooseStarter(0);
  // Both waits are needed: isWriting() may still be false right after the starter, and waiting for
  // the end alone would then pass at once. The end gets up to 60 s because a model really
  // generates the text.
  ASSERT_TRUE(waitUntil([&] { return reply.isWriting(); }));
  ASSERT_TRUE(waitUntil([&] { return !reply.isWriting(); }, std::chrono::seconds(60)));
  EXPECT_EQ(reply.writer()->error(), "");
  EXPECT_EQ(reply.body(), "Friday works for me.");
  EXPECT_TRUE(reply.writer()->showsFooter());
  EXPECT_EQ(reply.writer()->footer(),
            "Written on this computer by Tiny. It can make mistakes, so read it before you send.");
}

}  // namespace
}  // namespace quillmere
