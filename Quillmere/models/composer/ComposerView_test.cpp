/*
 * Checks how a composer saves, closes, discards and gives way to another draft, and what it shows
 * meanwhile. A test puts a draft in the model, builds the view on it, edits it and moves a test
 * clock by hand, so that waits end without real time passing. Saves are counted by the nudges the
 * account gets, while stored drafts and toasts are read back from the store and the model. Tests
 * about replaced or docked composers go through ComposerHost, which builds the views itself and
 * must be given the test clock first.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "models/ai/LocalAIManager.h"
#include "models/ai/SystemModel.h"
#include "models/base/Quitting.h"
#include "models/composer/ComposerHost.h"
#include "models/composer/ComposerView.h"
#include "models/testing/AppModelComposerFixture.h"

namespace quillmere {
namespace {

// A language model that can or cannot run; it writes nothing.
class SwitchableGeneration : public TextGeneration {
 public:
  // Read on each call, so a test can switch the engine between two views.
  bool available = true;
  std::optional<std::string> unavailableMessage() const override {
    if (available) return std::nullopt;
    return "Download a model to use AI on this computer.";
  }
  std::string engineName() const override { return "Test"; }
  Stream<std::string> generate(const std::string&, const std::string&, int) override {
    // The stream has already ended when it is handed back, so a run on it finishes without text
    // instead of hanging.
    auto [stream, producer] = Stream<std::string>::make();
    producer.finish();
    return std::move(stream);
  }
};

// A system model that can always run, for the suggestions that need one.
class ReadySystemModel : public SystemModel {
 public:
  // An empty reason means that the model can run.
  std::string unavailableReason() const override { return {}; }
  Stream<std::string> respond(std::string, std::string) override {
    auto [stream, producer] = Stream<std::string>::make();
    producer.finish();
    return std::move(stream);
  }
};

class ComposerViewTest : public testing::AppModelComposerFixture {
 protected:
  using AppModelComposerFixture::open;

  void SetUp() override {
    // Both lines come before the fixture's SetUp, so that what it builds finds this engine and no
    // AI bar setting left by an earlier test.
    textGeneration = generation;
    Settings::standard().remove(ComposerView::kShowsAIKey);
    AppModelComposerFixture::SetUp();
  }

  ComposerDraft newDraft() {
    ComposerDraft draft;
    draft.title = "New message";
    draft.accountID = "acct";
    // A body holding only the signature counts as blank, so a draft from here is not stored until
    // a test adds content.
    draft.body = model->signatureBlock("acct");
    return draft;
  }
  // The model gets the draft first, because the save handler compares its owner with the model's
  // open draft and close() is judged by that draft going away. The using line above keeps the
  // fixture's open for conversations visible, which this overload would otherwise hide.
  std::unique_ptr<ComposerView> open(ComposerDraft draft, ComposerView::Style style = ComposerView::Style::full) {
    model->setComposer(draft);
    return std::make_unique<ComposerView>(model.get(), std::move(draft), style, timers);
  }
  // Saves reach the store and then nudge the account: one nudge, one save.
  size_t saves() const { return static_cast<size_t>(std::count(nudges.begin(), nudges.end(), "acct")); }
  std::optional<std::string> toastText() const {
    return model->toast() ? std::optional(model->toast()->message) : std::nullopt;
  }

  // Kept here as well as handed to the fixture, so a test can change `available` after the model
  // was built.
  std::shared_ptr<SwitchableGeneration> generation = std::make_shared<SwitchableGeneration>();
};

TEST_F(ComposerViewTest, SavesOnceAfterABurstOfTyping) {
  auto view = open(newDraft());
  // Longer than the 1.5 s delay, so the wait started by opening is over before the typing begins.
  timers->advance(2);
  EXPECT_EQ(saves(), 0u) << "a new draft holding only the signature is not stored";
  QString text;
  for (int i = 0; i < 10; ++i) {
    text += "word ";
    // Each edit restarts the wait, and the next one comes after 0.5 s, so none of the ten waits
    // reaches 1.5 s inside the loop.
    view->setBody(text);
    timers->advance(0.5);
  }
  EXPECT_EQ(saves(), 0u);
  // 0.5 s have passed since the last edit; 1.0 s more makes up the 1.5 s, and the one wait left
  // ends in one save.
  timers->advance(1.0);
  EXPECT_EQ(saves(), 1u);
  ASSERT_TRUE(view->draft().draftID);
  EXPECT_EQ(view->discardMessage(), "It will also be removed from Drafts.");
  const auto firstID = *view->draft().draftID;

  view->setSubject("Plans");
  timers->advance(1.5);
  EXPECT_EQ(saves(), 2u);
  EXPECT_EQ(view->draft().draftID, firstID) << "later saves replace the same stored draft";
  EXPECT_EQ(store().dirtyDrafts("acct").size(), 1u);
  EXPECT_TRUE(timers->pendingDelays().empty()) << "writing draftID back starts no new wait";
}

TEST_F(ComposerViewTest, WhatStartsAWait) {
  ComposerDraft draft = newDraft();
  draft.to = "bob@y.org";
  draft.body = "Hello";
  auto view = open(draft);
  timers->advance(1.5);
  ASSERT_EQ(saves(), 1u) << "a draft with content is saved once after appearing";
  // Far beyond the delay: without a new change the automatic save does not repeat.
  timers->advance(10);
  EXPECT_EQ(saves(), 1u);

  // The account stays "acct" and only the address changes, which setFrom keeps without starting a
  // wait.
  view->selectFrom("acct", "alias@example.org");
  view->setFollowUp(FollowUpOption::oneWeek);
  timers->advance(2);
  EXPECT_EQ(saves(), 1u) << "an alias or a follow-up alone starts no save";

  // The count goes from 0 to 1. Exchanging one file for another would leave it the same and start
  // nothing.
  view->setAttachments({{"notes.txt", "text/plain", {}}});
  timers->advance(1.5);
  EXPECT_EQ(saves(), 2u) << "a change in the number of attachments does";
  auto stored = store().dirtyDrafts("acct");
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].message.fromAddress, "alias@example.org") << "the alias goes with the next save";
  EXPECT_EQ(stored[0].message.attachments.size(), 1u);
}

TEST_F(ComposerViewTest, QuittingSavesAPendingEditAtOnce) {
  auto view = open(newDraft());
  view->setBody("Typed just before quitting");
  timers->advance(0.5);
  ASSERT_TRUE(view->hasPendingSave());
  Quitting::shared().announce();
  EXPECT_EQ(saves(), 1u);
  EXPECT_FALSE(view->hasPendingSave());
  // Passes the moment at which the old wait would have ended, 1.0 s from here, to show that it was
  // cancelled and not merely run early.
  timers->advance(2);
  EXPECT_EQ(saves(), 1u);
}

TEST_F(ComposerViewTest, Close) {
  struct Case {
    const char* what;
    std::string body;
    std::string to;
    bool reply;
    bool saved;
  };
  // The reply row shows that a filled To is not enough to make a reply worth storing, and the
  // second row that white space is no content.
  const std::vector<Case> cases = {
      {"nothing but the signature", model->signatureBlock("acct"), "", false, false},
      {"only blanks", "  \n ", "", false, false},
      {"a reply with only its quote and recipients", model->signatureBlock("acct"), "bob@y.org", true, false},
      {"some text", "Hello", "", false, true},
  };
  for (const auto& c : cases) {
    // The cases share one model, so the toast and the nudges of one must not count for the next.
    model->dismissToast();
    nudges.clear();
    ComposerDraft draft = newDraft();
    draft.body = c.body;
    draft.to = c.to;
    if (c.reply) {
      draft.inReplyTo = "<m@x>";
      draft.quote = "> earlier";
    }
    auto view = open(draft);
    // Closed with no time passed, so a save counted here is close()'s own and not the timer's.
    view->close();
    EXPECT_FALSE(model->composer()) << c.what;
    EXPECT_EQ(saves(), c.saved ? 1u : 0u) << c.what;
    EXPECT_EQ(toastText(), c.saved ? std::optional<std::string>("Saved to Drafts. Pick it up any time.") : std::nullopt)
        << c.what;
    if (c.saved) {
      EXPECT_EQ(model->toast()->symbol, "doc.fill");
    }
  }
}

TEST_F(ComposerViewTest, CloseWithoutAStoredIDShowsNoToast) {
  // In the demo the save gives back no id, and close() then says nothing about Drafts although the
  // composer still closes.
  model->startDemo();
  ComposerDraft draft = newDraft();
  draft.body = "Hello";
  auto view = open(draft);
  view->close();
  EXPECT_FALSE(model->composer());
  EXPECT_FALSE(toastText());
}

TEST_F(ComposerViewTest, TheLastComposerOwnsTheSaveHandler) {
  // Both orders of destruction matter. When the older view goes first, it unregisters with its own
  // id and must leave the newer one's handler alone; when it goes last, its id is no longer the
  // registered one and the call must do no harm.
  for (bool olderGoesFirst : {true, false}) {
    auto first = open(newDraft());
    auto second = open(newDraft());
    const UUID secondID = second->draft().id;
    EXPECT_EQ(model->drafts().saveOwner(), secondID);
    if (olderGoesFirst) {
      first.reset();  // the older view's destruction arrives after the newer one appeared
      EXPECT_EQ(model->drafts().saveOwner(), secondID);
      EXPECT_TRUE(model->drafts().saveHandler());
      second.reset();
    } else {
      second.reset();
      first.reset();
    }
    EXPECT_FALSE(model->drafts().saveOwner());
    EXPECT_FALSE(model->drafts().saveHandler());
  }
}

TEST_F(ComposerViewTest, OpeningAnotherDraftSavesThisOne) {
  auto* host = ComposerHost::of(model.get());
  host->setTimers(timers);
  for (bool withContent : {false, true}) {
    model->dismissToast();
    nudges.clear();
    model->openComposer(newDraft());
    // A QPointer, because the host may delete this view when the next draft opens.
    QPointer<ComposerView> view = host->composer();
    ASSERT_TRUE(view);
    if (withContent) view->setBody("Half a thought");
    model->openComposer(newDraft());
    EXPECT_EQ(toastText(), withContent ? std::optional<std::string>("Saved your other message to Drafts.") : std::nullopt);
    EXPECT_EQ(saves(), withContent ? 1u : 0u);
    ASSERT_TRUE(host->composer());
    EXPECT_NE(host->composer(), view.data()) << "another draft gets a fresh view model";
    EXPECT_EQ(model->drafts().saveOwner(), host->composer()->draft().id);
    // Longer than the delay of either view. The new draft holds only the signature, so its own
    // wait adds no save to the count.
    timers->advance(5);
    EXPECT_EQ(saves(), withContent ? 1u : 0u) << "the replaced view saves nothing more";
    // Leaves no open draft behind, or the next round's first openComposer would replace one.
    model->setComposer(std::nullopt);
  }
}

// A reply docks under the conversation it answers and under no other;
// once that one leaves the reader the reply closes, what was written in it
// saved to Drafts, as closing it does.
TEST_F(ComposerViewTest, HostDocksAReplyUnderTheConversationItAnswersAlone) {
  auto* host = ComposerHost::of(model.get());
  host->setTimers(timers);
  EXPECT_EQ(host->style(), "");
  model->newMessage();
  EXPECT_EQ(host->style(), "full");
  const auto answered = message(inbox, "t1", {});
  message(inbox, "t2", {});
  // Another conversation is in the reader first, so the reply to t1 has nothing to dock under.
  ASSERT_TRUE(open("t2", 1));
  ComposerDraft reply = newDraft();
  reply.repliedRowID = answered;
  reply.repliedThreadID = "acct|t1";
  model->openComposer(reply);
  EXPECT_EQ(host->style(), "full") << "docked under another sender's conversation";
  ASSERT_TRUE(open("t1", 1));
  EXPECT_EQ(host->style(), "docked");
  QPointer<ComposerView> view = host->composer();
  ASSERT_TRUE(view);
  view->setBody("Saved when the conversation closes");
  // No time has passed since setBody, so the text found in the store below was saved by the
  // closing and not by the timer.
  model->setSelectedThreadID(std::nullopt);
  EXPECT_EQ(host->composer(), nullptr);
  EXPECT_EQ(host->style(), "");
  EXPECT_EQ(toastText(), "Saved to Drafts. Pick it up any time.");
  const auto saved = store().dirtyDrafts("acct");
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_NE(saved.front().message.text.find("Saved when the conversation closes"), std::string::npos);
}

TEST_F(ComposerViewTest, DiscardMessages) {
  ComposerDraft draft = newDraft();
  auto view = open(draft);
  EXPECT_EQ(view->discardMessage(), "What you wrote will be lost.");
  // No id and no content: this takes the branch that closes without asking.
  view->requestDiscard();
  EXPECT_FALSE(model->composer()) << "a blank draft never saved closes at once";

  draft = newDraft();
  draft.body = "Hello";
  view = open(draft);
  view->requestDiscard();
  EXPECT_TRUE(view->confirmsDiscard());
  EXPECT_EQ(view->discardMessage(), "What you wrote will be lost.");
  // The wait runs on while the question is open. The draft is stored meanwhile, gets an id, and
  // the message changes to match.
  timers->advance(1.5);
  EXPECT_EQ(view->discardMessage(), "It will also be removed from Drafts.");
  view->discard();
  EXPECT_FALSE(model->composer());
  EXPECT_TRUE(store().dirtyDrafts("acct").empty() ||
              std::all_of(store().dirtyDrafts("acct").begin(), store().dirtyDrafts("acct").end(),
                          [](const LocalDraft& d) { return d.isDeleted; }));
}

TEST_F(ComposerViewTest, InitialFocusAndAIBar) {
  struct Case {
    std::string to;
    bool opensAI;
    bool engine;
    bool storedShowsAI;
    QString focus;
    bool showsAIBar;
  };
  // Row four has two claims on the focus, an empty To and the writer, and the writer wins. In row
  // five the engine cannot run, so To keeps the cursor and the bar stays hidden. In the last row
  // the bar shows only because the setting says so, and nothing takes the focus.
  const std::vector<Case> cases = {
      {"", false, true, true, "to", true},
      {"bob@y.org", false, true, false, "", false},
      {"bob@y.org", true, true, false, "ai", true},
      {"", true, true, false, "ai", true},
      {"", true, false, false, "to", false},
      {"bob@y.org", true, false, true, "", true},
  };
  for (const auto& c : cases) {
    generation->available = c.engine;
    // Must be set before open, since the view reads the setting when it is made.
    Settings::standard().set(ComposerView::kShowsAIKey, c.storedShowsAI);
    ComposerDraft draft = newDraft();
    draft.to = c.to;
    draft.opensAI = c.opensAI;
    auto view = open(draft);
    EXPECT_EQ(view->focus(), c.focus) << c.to << c.opensAI << c.engine;
    EXPECT_EQ(view->showsAIBar(), c.showsAIBar) << c.to << c.opensAI << c.engine;
    // Opening the writer stores the setting too: rows three and four start with false and end with
    // true.
    EXPECT_EQ(Settings::standard().boolean(ComposerView::kShowsAIKey, true), c.showsAIBar);
  }
}

// "Draft a reply" opens the AI writer whatever the last composer left
// behind: the AI bar hidden, and the reader's host already there to build
// the reply's view the moment the draft appears, or already showing a
// reply to the conversation.
TEST_F(ComposerViewTest, DraftAReplyAlwaysOpensTheWriter) {
  auto* host = ComposerHost::of(model.get());
  host->setTimers(timers);
  message(inbox, "t", {.fromName = "Bea", .fromEmail = "bea@example.org"});
  ASSERT_TRUE(open("t", 1));
  // Declared before the manager that uses the folder, so it is destroyed after it.
  testing::TempDir aiDir{"quillmere-draft-reply-ai"};
  LocalAIManager local(LocalAIManager::Environment{
      .settings = Settings(aiDir.path() / "settings.json"), .folder = aiDir.path() / "Models", .runnerThreads = 1});
  ReadySystemModel system;
  // Looks the action up anew on each call, since the suggestions are made for the state of that
  // moment; a missing one is recorded as a failure.
  auto draftAReply = [&] {
    for (auto& action : model->suggestedActions(*model->openThread(), {local, system}))
      if (action.id == "draft") return action.run();
    ADD_FAILURE() << "no Draft a reply";
  };
  // The strings only label a failure. The second state is made by the first round, which leaves
  // its reply open and hides the bar at its end.
  for (const char* before : {"no composer", "a reply with the AI bar hidden"}) {
    SCOPED_TRACE(before);
    Settings::standard().set(ComposerView::kShowsAIKey, false);
    draftAReply();
    ASSERT_TRUE(host->composer());
    EXPECT_EQ(host->style(), "docked");
    EXPECT_TRUE(host->composer()->showsAIBar());
    EXPECT_EQ(host->composer()->focus(), "ai");
    host->composer()->setShowsAIBar(false);
  }
}

TEST_F(ComposerViewTest, HeaderState) {
  ComposerDraft draft = newDraft();
  draft.bcc = "hidden@x.org";
  auto view = open(draft);
  EXPECT_TRUE(view->showsCc()) << "a Bcc shows both rows";
  view->setRecipientError("Check the address.");
  view->setTo("x");
  EXPECT_EQ(view->recipientError(), "") << "any change of To clears the error";

  // The new view is built before the assignment destroys the old one, so the old one unregisters
  // after the new one has registered.
  view = open(newDraft());
  EXPECT_FALSE(view->showsCc());
  view->showCcAndBcc();
  EXPECT_TRUE(view->showsCc());
  EXPECT_EQ(view->focus(), "cc");

  // The account was removed: no logo, no label text; saving and closing still work.
  ComposerDraft orphan = newDraft();
  // No account has this id, so the lookups find nothing and the logo and the label fall back to
  // empty.
  orphan.accountID = "gone";
  orphan.body = "Still here";
  view = open(orphan);
  EXPECT_FALSE(view->fromShowsLogo());
  EXPECT_EQ(view->fromLabelText(), "");
  timers->advance(1.5);
  view->close();
  EXPECT_FALSE(model->composer());
}

TEST_F(ComposerViewTest, ShowsAIText) {
  auto view = open(newDraft());
  struct Step {
    bool writing;
    std::optional<QString> aiDraft;
    QString body;
    bool shows;
  };
  const std::vector<Step> steps = {
      {false, std::nullopt, "Hello", false},
      {true, std::nullopt, "Hel", true},
      {false, QString("Hello there"), "Hello there", true},
      {false, QString("Hello there"), "Hello there!", false},
      {false, QString("Hello there"), "Hello there", true},  // undo brings it back
  };
  for (const auto& step : steps) {
    // Only the state after all three calls is checked, as the flag can flip in between. In the
    // third step the run ends while the body is still "Hel", which turns the flag off; the body
    // that matches the AI's text turns it on again.
    view->setIsWriting(step.writing);
    view->setAIDraft(step.aiDraft);
    view->setBody(step.body);
    EXPECT_EQ(view->showsAIText(), step.shows) << step.body.toStdString();
  }
}

TEST_F(ComposerViewTest, BadInputLaysOutSavesAndCloses) {
  ComposerDraft draft = newDraft();
  std::string to;
  // Each name has a comma inside its quotes, so splitting at commas alone would cut addresses
  // apart, and the list ends in a comma with no address after it. The bytes beyond ASCII must
  // survive the way to QString.
  for (int i = 0; i < 500; ++i) to += "\"O'Neil, \xD7\x93\xD7\xA0\xD7\x94 \xF0\x9F\x98\x80\" <p" + std::to_string(i) + "@x.org>, ";
  draft.to = to;
  // One long run of letters without an @, which is no address; the draft must still be saved with
  // it.
  draft.cc = std::string(10000, 'a');
  draft.body = "Hi";
  auto view = open(draft);
  // Of the 500 addresses only the first three are listed; the others are left to the overflow
  // text.
  EXPECT_EQ(view->recipients().size(), 3);
  EXPECT_FALSE(view->recipientsHelp().isEmpty());
  timers->advance(1.5);
  EXPECT_EQ(saves(), 1u);
  view->close();
  EXPECT_FALSE(model->composer());
}

}  // namespace
}  // namespace quillmere
