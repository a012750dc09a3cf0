// The answer view's model over a real application model: what it shows as a
// turn streams, the archived marks from cards and the updates group (and
// that Undo leaves them), the code copy and the follow-up chips.
#include "models/assistant/AnswerViewModel.h"

#include <QSignalSpy>

#include "models/app/Assistant.h"
#include "models/testing/AppModelFixture.h"

namespace quillmere::testing {
namespace {

class AnswerViewModelTest : public AppModelFixture {
 protected:
  // The base set-up has to run first, so that the model is there to hand to the view.
  void SetUp() override {
    AppModelFixture::SetUp();
    view.setApp(model.get());
  }

  // Puts a message in the inbox and returns a summary with the same key, sender and subject, so
  // that archiving from the answer has real mail to act on. The key "a" becomes the id "acct|a".
  ThreadSummary source(const std::string& key, const std::string& name, bool unread = true) {
    message(inbox, key, {.subject = "About " + key, .fromName = name, .fromEmail = key + "@example.com"});
    return ThreadSummary{.accountID = "acct", .threadKey = key, .subject = "About " + key,
                         .sender = {name, key + "@example.com"}, .date = Date::fromUnix(kNow - 60),
                         .isUnread = unread};
  }

  // The turn's id and sources stay the same between calls, so each call looks like one more
  // streamed element of a single answer.
  void show(std::string text, bool working = false) {
    turn.text = std::move(text);
    turn.isWorking = working;
    view.setTurn(turn);
  }

  // Joins the id and the mark, so one comparison checks order, grouping and archived state
  // together.
  std::vector<std::string> ids(const AnswerItemsModel& items) {
    std::vector<std::string> out;
    for (const auto& row : items.rows()) out.push_back(row.id.toStdString() + (row.archived ? " archived" : ""));
    return out;
  }

  AnswerViewModel view;
  AssistantTurn turn{.id = UUID::random(), .role = AssistantTurn::Role::assistant};
};

TEST_F(AnswerViewModelTest, StreamingBuildsTheAnswerStepByStep) {
  turn.sources = {source("a", "Priya Shah"), source("b", "The Fold"), source("c", "Figma"), source("d", "Linear")};
  // No turn is set yet, so this only stores the flag; the first show() picks it up.
  view.setIsLatest(true);
  show("", true);
  EXPECT_TRUE(view.showsWorkingLine());
  EXPECT_FALSE(view.showsSummary());

  // The spies start after the first show(), so their counts leave out the working line.
  QSignalSpy elements(&view, &AnswerViewModel::elementsChanged);
  QSignalSpy summary(&view, &AnswerViewModel::summaryChanged);
  show("SUMMARY: Priya needs the numbers", true);
  EXPECT_FALSE(view.showsWorkingLine());
  EXPECT_TRUE(view.showsSummary());
  EXPECT_EQ(elements.count(), 1);
  // The same element again changes nothing.
  show("SUMMARY: Priya needs the numbers", true);
  EXPECT_EQ(elements.count(), 1);
  EXPECT_EQ(summary.count(), 1);

  // The numbers count the sources from 1: 1 is a, 2 is b and 3 is c. Both fyi and promo land in
  // the updates, and d, which no line names, appears nowhere. The summary's text has gained a
  // citation, hence its second signal.
  show("SUMMARY: Priya needs the numbers [1].\n1 | reply | Wants Q4 numbers\n2 | fyi | \n3 | promo |", true);
  EXPECT_EQ(ids(*view.needsYou()), (std::vector<std::string>{"acct|a"}));
  EXPECT_EQ(ids(*view.updates()), (std::vector<std::string>{"acct|b", "acct|c"}));
  EXPECT_TRUE(view.summary().contains("quillmere-ref://1"));
  EXPECT_EQ(summary.count(), 2);
  EXPECT_TRUE(view.showsChips());
  EXPECT_FALSE(view.showsFollowUps());  // still working
  EXPECT_EQ(view.updatesTitle(), "2 updates & newsletters");
  EXPECT_EQ(view.updatesNames(), "The Fold, Figma");
  EXPECT_EQ(view.stackAddresses().size(), 2);

  // With the work finished and the answer still the latest, the follow-ups may show. The fourth
  // line has a note, which becomes its row text, while b has none and shows its subject.
  show(turn.text + "\n4 | fyi | Release notes", false);
  EXPECT_TRUE(view.showsFollowUps());
  ASSERT_EQ(view.followUpChips().size(), 3u);
  EXPECT_EQ(view.followUpChips()[0].text, "Reply to Priya");
  EXPECT_EQ(view.followUpChips()[1].text, "Summarize the newsletters");
  EXPECT_EQ(view.updates()->rows()[2].rowText, "Release notes");
  EXPECT_EQ(view.updates()->rows()[0].rowText, "About b");
  view.setIsLatest(false);
  EXPECT_FALSE(view.showsFollowUps());
}

TEST_F(AnswerViewModelTest, ArchivedMarksFromCardsAndTheGroupOutliveUndo) {
  turn.sources = {source("a", "Priya"), source("b", "The Fold"), source("c", "Figma"), source("d", "Linear")};
  ASSERT_TRUE(reloadAndWait(4));
  show("SUMMARY: x\n1 | urgent | Pay\n2 | fyi |\n3 | promo |\n4 | fyi |");

  view.archive("acct|a");
  EXPECT_EQ(model->toast()->message, "Archived");
  EXPECT_EQ(ids(*view.needsYou()), (std::vector<std::string>{"acct|a archived"}));
  EXPECT_EQ(view.needsYou()->rows()[0].dateText, "Archived");
  model->runToastAction();  // Undo: the mail is back, the mark stays
  ASSERT_TRUE(reloadAndWait(4));
  EXPECT_EQ(ids(*view.needsYou()), (std::vector<std::string>{"acct|a archived"}));

  // One update archived elsewhere in the answer: "Archive all" takes the other two.
  view.archive("acct|c");
  // Of the updates b, c and d, c is already marked, which leaves two.
  EXPECT_EQ(view.archiveAllTitle(), "Archive all 2");
  view.archivePending();
  EXPECT_EQ(model->toast()->message, "Archived 2 conversations");
  EXPECT_FALSE(view.hasPending());
  EXPECT_EQ(view.updatesStatus(), "All archived");
  EXPECT_EQ(view.updatesTitle(), "3 updates & newsletters");  // the header stays
  EXPECT_EQ(ids(*view.updates()), (std::vector<std::string>{"acct|b archived", "acct|c archived", "acct|d archived"}));
  // Undo brought a back and the three updates are gone, so one conversation is left in the inbox.
  ASSERT_TRUE(reloadAndWait(1));
  // Nothing pending: the button does nothing more.
  view.archivePending();
  // The unchanged toast shows that no second command ran.
  EXPECT_EQ(model->toast()->message, "Archived 2 conversations");
  model->runToastAction();
  // Undo takes back only the last archiving, b and d. With a that makes three, as c was archived
  // on its own before.
  ASSERT_TRUE(reloadAndWait(3));
  EXPECT_FALSE(view.hasPending());
}

TEST_F(AnswerViewModelTest, CodesAndFollowUps) {
  ThreadSummary code = source("a", "Vercel");
  code.subject = "Your sign-in code is 482 913";
  code.date = Date::fromUnix(kNow - 60);
  turn.sources = {code, source("b", "Ben")};
  show("SUMMARY: x\n1 | reply | Sign in\n2 | read |");
  ASSERT_EQ(view.needsYou()->rows().size(), 1u);
  EXPECT_EQ(view.needsYou()->rows()[0].code, "482 913");
  view.copyCode(view.needsYou()->rows()[0].code);
  EXPECT_EQ(desktop->copied, (std::vector<std::string>{"482913"}));
  EXPECT_EQ(model->toast(), std::nullopt);  // no toast, nothing archived

  // The follow-ups are filled only for the latest answer, so without this "waiting" would not be
  // found.
  view.setIsLatest(true);
  QSignalSpy asked(&view, &AnswerViewModel::askRequested);
  view.chooseFollowUp("waiting");
  ASSERT_EQ(asked.count(), 1);
  EXPECT_EQ(asked.at(0).at(0).toString(), "Who hasn't replied to me?");
  view.chooseFollowUp("urgent");  // not on this answer
  EXPECT_EQ(asked.count(), 1);
}

// show() is not used here, because a turn given with setTurn() would win over the id.
TEST_F(AnswerViewModelTest, FollowsTheAssistantsTurn) {
  turn.sources = {source("a", "Ann")};
  view.setTurnID(QString::fromStdString(UUID::random().uuidString()));  // none yet
  EXPECT_FALSE(view.showsSummary());
  // The basic answer, written at once without an engine.
  model->assistant()->ask("Anything from Ann?", *model->store(), model->accounts());
  const auto& turns = model->assistant()->turns();
  ASSERT_EQ(turns.size(), 2u);
  // The question and its answer are two turns, and the answer is the last.
  view.setTurnID(QString::fromStdString(turns.back().id.uuidString()));
  EXPECT_TRUE(view.showsSummary());
  EXPECT_FALSE(view.isWorking());
}

TEST_F(AnswerViewModelTest, BadInputGivesAnAnswer) {
  turn.sources = {source("a", "Ann")};
  std::string huge = "SUMMARY: ";
  while (huge.size() < 1'000'000) huge += "**a [1] *b `c [[1]] [99] \u05E9\u05DC\u05D5\u05DD [x](javascript:y) ";
  // The length of 30 keeps both NUL characters in the string; without it the text would end at the
  // first one, as "SUMMARY: a". The last text of the list has no "SUMMARY:" at all and must still
  // give a summary.
  const std::vector<std::string> texts = {huge, std::string("SUMMARY: a\0b [1]\n1 | reply | \0", 30),
                                          "SUMMARY: \xC3\x28 bad [1] \xFF\n1 | urgent | \xFE", "[[1]] [99] [a [b](https://b) c](https://c)"};
  for (const auto& text : texts) {
    show(text);
    EXPECT_FALSE(view.summary().isEmpty());
    // The words of such a link may remain as text, but they must not become the target of a link.
    EXPECT_FALSE(view.summary().contains(QStringLiteral("href=\"javascript")));
  }
}

}  // namespace
}  // namespace quillmere::testing
