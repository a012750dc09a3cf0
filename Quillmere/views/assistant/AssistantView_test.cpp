// The assistant pane drawn offscreen over the demo mailbox: the empty state
// turns into the transcript when a question is sent with Return (Shift+Return
// only breaks the line), Stop takes Ask's place while the answer is written,
// and the history popover follows the assistant's flag. Follow-up chips
// show under the latest answer only, however the chat came on screen, and
// the transcript ends at the end of a new answer once it is laid out.
#include <gtest/gtest.h>

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

#include "models/app/AppModel.h"
#include "models/app/Assistant.h"
#include "models/assistant/AnswerViewModel.h"
#include "models/testing/ScriptedGeneration.h"
#include "tests/support/TempDir.h"
#include "tests/support/qt/QtWait.h"
#include "views/testing/ViewWindow.h"

namespace quillmere {
namespace {

using testing::waitUntil;

class AssistantViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AppModelOptions options;
    options.demo = true;
    options.directory = home_.home() / "data";
    options.textGeneration = generation_;
    model_ = std::make_unique<AppModel>(options);
    testing::prepareViewEngine(engine_);
    QString error;
    view_ = testing::createView(engine_, "AssistantView {}", {{QStringLiteral("model"), QVariant::fromValue<QObject*>(model_.get())}}, error);
    ASSERT_TRUE(view_) << qPrintable(error);
    testing::showInWindow(*view_, window_, QSize(1000, 760));
    window_.requestActivate();
  }
  // By the visual tree, popups' overlay included.
  static QQuickItem* itemIn(QQuickItem* parent, const QString& name) {
    for (QQuickItem* child : parent->childItems()) {
      if (child->objectName() == name && child->isVisible()) return child;
      if (QQuickItem* found = itemIn(child, name)) return found;
    }
    return nullptr;
  }
  QQuickItem* shown(const char* name) { return itemIn(window_.contentItem(), QString::fromLatin1(name)); }
  Assistant& assistant() { return *model_->assistant(); }
  void type(const char* text) {
    for (const char* c = text; *c; ++c) QTest::keyClick(&window_, *c);
  }

  // Asks `question`; the scripted model answers nothing, so the answer is
  // the basic one, with its items.
  void askAndFinish(const char* question) {
    assistant().ask(question, *model_->store(), model_->accounts());
    if (assistant().isAnswering()) generation_->replies.back().finish();
    ASSERT_TRUE(waitUntil([&] { return !assistant().isAnswering(); }));
  }
  // Lets the window lay out and draw for a while, long past a glide.
  void settle() {
    for (int frame = 0; frame < 20; ++frame) {
      testing::processEventsFor(std::chrono::milliseconds(40));
      window_.grabWindow();
    }
  }
  // The answers on screen (drawn or not), by the visual tree.
  static void collectAnswers(QQuickItem* parent, std::vector<AnswerViewModel*>& out) {
    for (QQuickItem* child : parent->childItems()) {
      if (auto* answer = child->findChild<AnswerViewModel*>(QString(), Qt::FindDirectChildrenOnly)) out.push_back(answer);
      collectAnswers(child, out);
    }
  }
  std::vector<AnswerViewModel*> answers() {
    std::vector<AnswerViewModel*> out;
    if (QQuickItem* column = shown("transcriptColumn")) collectAnswers(column, out);
    return out;
  }
  size_t answerTurns() const {
    size_t count = 0;
    for (const auto& turn : model_->assistant()->turns()) count += turn.role == AssistantTurn::Role::assistant;
    return count;
  }
  // Which answers show follow-up chips: "-" for none, "+" for shown, in order.
  std::string followUpsShown() {
    std::string out;
    for (AnswerViewModel* answer : answers()) out += answer->showsFollowUps() ? '+' : '-';
    return out;
  }
  double scrolledShortOfTheEnd(QQuickItem* transcript) {
    const double end = transcript->property("contentHeight").toDouble() - transcript->height();
    return end - transcript->property("contentY").toDouble();
  }

  testing::ScopedHome home_;
  std::shared_ptr<testing::ScriptedGeneration> generation_ = std::make_shared<testing::ScriptedGeneration>();
  std::unique_ptr<AppModel> model_;
  QQmlEngine engine_;
  QQuickWindow window_;
  std::unique_ptr<QQuickItem> view_;
};

TEST_F(AssistantViewTest, ReturnSendsShiftReturnBreaksTheLineAndStopReplacesAsk) {
  ASSERT_TRUE(waitUntil([&] { return shown("assistantEmptyState") && shown("askButton"); }));
  EXPECT_EQ(shown("assistantSubtitle")->property("text").toString(), "Tiny, on this computer");
  EXPECT_TRUE(shown("assistantGreeting")->property("text").toString().startsWith("Good "));
  EXPECT_FALSE(shown("recentChats"));
  EXPECT_FALSE(shown("basicAnswersNotice"));

  QQuickItem* field = shown("questionField");
  ASSERT_TRUE(field);
  ASSERT_TRUE(waitUntil([&] { return field->hasActiveFocus(); }));
  type("Hi");
  QTest::keyClick(&window_, Qt::Key_Return, Qt::ShiftModifier);
  type("there");
  EXPECT_EQ(assistant().draft(), "Hi\nthere");
  EXPECT_TRUE(assistant().turns().empty());

  QTest::keyClick(&window_, Qt::Key_Return);
  ASSERT_EQ(assistant().turns().size(), 2u);
  EXPECT_EQ(assistant().turns().front().text, "Hi\nthere");
  EXPECT_EQ(assistant().draft(), "");
  ASSERT_TRUE(waitUntil([&] { return shown("assistantTranscript") && shown("stopButton") && !shown("assistantEmptyState"); }));
  EXPECT_EQ(shown("questionField")->property("text").toString(), "");

  generation_->replies.back().yield("SUMMARY: Hello.");
  generation_->replies.back().finish();
  ASSERT_TRUE(waitUntil([&] { return shown("askButton") != nullptr; }));
}

TEST_F(AssistantViewTest, TheHistoryPopoverFollowsTheAssistant) {
  ASSERT_TRUE(waitUntil([&] { return shown("assistantEmptyState") != nullptr; }));
  assistant().setShowsHistory(true);
  ASSERT_TRUE(waitUntil([&] { return shown("historyEmptyTitle") != nullptr; }));
  EXPECT_EQ(shown("historyEmptyTitle")->property("text").toString(), "No chats yet");
  EXPECT_FALSE(shown("historyClear"));
  assistant().setShowsHistory(false);
  EXPECT_TRUE(waitUntil([&] { return shown("historyEmptyTitle") == nullptr; }));
}

// The clear confirmation cancelled with Escape leaves the history open with
// the keyboard in its search again, where a second Escape closes it.
TEST_F(AssistantViewTest, CancellingTheClearConfirmationGivesTheHistoryBackTheKeyboard) {
  ASSERT_TRUE(waitUntil([&] { return shown("assistantEmptyState") != nullptr; }));
  askAndFinish("what needs a reply");
  assistant().setShowsHistory(true);
  auto searchHasKeys = [&] {
    QQuickItem* search = shown("historySearch");
    return search && search->hasActiveFocus();
  };
  ASSERT_TRUE(waitUntil(searchHasKeys)) << "the history's search didn't take the keyboard";
  QQuickItem* clear = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (clear = shown("historyClear")) != nullptr; }));
  QTest::mouseClick(&window_, Qt::LeftButton, {}, clear->mapToScene(QPointF(clear->width() / 2, clear->height() / 2)).toPoint());
  ASSERT_TRUE(waitUntil([&] { return shown("clearHistoryTitle") != nullptr; }));
  settle();
  QTest::keyClick(&window_, Qt::Key_Escape);
  ASSERT_TRUE(waitUntil([&] { return shown("clearHistoryTitle") == nullptr; }));
  EXPECT_TRUE(assistant().showsHistory());
  EXPECT_TRUE(waitUntil(searchHasKeys)) << "the keyboard is with "
      << (window_.activeFocusItem() ? qPrintable(window_.activeFocusItem()->objectName()) : "nothing");
  QTest::keyClick(&window_, Qt::Key_Escape);
  EXPECT_TRUE(waitUntil([&] { return !assistant().showsHistory(); })) << "Escape didn't close the history";
}

// "Delete all chats?" dims everything behind it, the history popover that
// asked included, and the popover stays open under the dim.
TEST_F(AssistantViewTest, TheClearConfirmationDimsTheHistoryBehindIt) {
  ASSERT_TRUE(waitUntil([&] { return shown("assistantEmptyState") != nullptr; }));
  askAndFinish("what needs a reply");
  assistant().setShowsHistory(true);
  QQuickItem* clear = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (clear = shown("historyClear")) != nullptr; }));
  settle();
  QQuickItem* search = shown("historySearch");
  ASSERT_TRUE(search);
  // A point of the popover's search bar, clear of the dialog in the middle.
  const QPoint spot = search->mapToScene(QPointF(search->width() - 4, search->height() / 2)).toPoint();
  auto colourAt = [&] {
    const QImage shot = window_.grabWindow();
    return shot.pixelColor(spot * (shot.width() / qreal(window_.width())));
  };
  const QColor bright = colourAt();
  QTest::mouseClick(&window_, Qt::LeftButton, {}, clear->mapToScene(QPointF(clear->width() / 2, clear->height() / 2)).toPoint());
  ASSERT_TRUE(waitUntil([&] { return shown("clearHistoryTitle") != nullptr; }));
  settle();
  const QColor dimmed = colourAt();
  EXPECT_LT(dimmed.lightnessF(), bright.lightnessF() - 0.05)
      << "the popover is as bright as before: " << qPrintable(bright.name()) << " and " << qPrintable(dimmed.name());
  EXPECT_TRUE(assistant().showsHistory());
  EXPECT_TRUE(shown("historyPopover") || shown("historySearch")) << "the popover closed";
}

// Only the latest answer offers follow-ups: after a new question, and in a
// stored chat opened from the history, over the empty state or over
// another chat.
TEST_F(AssistantViewTest, FollowUpsShowOnlyUnderTheLatestAnswer) {
  askAndFinish("What needs my reply?");
  askAndFinish("Anything from Priya?");
  ASSERT_TRUE(waitUntil([&] { return answers().size() == 2u; }));
  settle();
  EXPECT_EQ(followUpsShown(), "-+") << "after a new question";
  const Assistant::Chat first = assistant().chats().front();

  assistant().newChat();
  ASSERT_TRUE(waitUntil([&] { return shown("assistantEmptyState") != nullptr; }));
  askAndFinish("What's important today?");
  askAndFinish("Who hasn't replied to me?");
  askAndFinish("Any sign-in codes?");
  const Assistant::Chat second = assistant().chats().front();
  ASSERT_NE(second.id, first.id);

  struct Case {
    const char* what;
    std::function<void()> open;
    const char* shown;
  };
  const Case cases[] = {
      {"a chat opened over another", [&] { assistant().open(first); }, "-+"},
      {"a longer chat opened over it", [&] { assistant().open(second); }, "--+"},
      {"a chat opened over the empty state",
       [&] {
         assistant().newChat();
         ASSERT_TRUE(waitUntil([&] { return shown("assistantEmptyState") != nullptr; }));
         assistant().open(first);
       },
       "-+"},
  };
  for (const Case& c : cases) {
    c.open();
    // A turn is made as it comes near the view: the chat is read through.
    ASSERT_TRUE(waitUntil([&] { return shown("assistantTranscript") != nullptr; })) << c.what;
    QQuickItem* transcript = shown("assistantTranscript");
    settle();
    // Read from the top, as the user moves it.
    QMetaObject::invokeMethod(transcript->property("pane").value<QObject*>(), "userScrolled");
    transcript->setProperty("contentY", 0);
    for (int step = 0; step < 40 && answers().size() < answerTurns(); ++step) {
      window_.grabWindow();
      transcript->setProperty("contentY", transcript->property("contentY").toDouble() + transcript->height() / 2);
    }
    ASSERT_TRUE(waitUntil([&] { return answers().size() == answerTurns(); })) << c.what;
    settle();
    EXPECT_EQ(followUpsShown(), c.shown) << c.what;
  }
}

// A new question glides to the end of its answer as the answer is laid out,
// whether the answer comes at once (basic answers) or streams and then gets
// its follow-ups after its last text.
TEST_F(AssistantViewTest, ANewQuestionEndsAtTheEndOfItsAnswer) {
  generation_->unavailable = "Basic answers for now.";
  askAndFinish("What needs my reply?");
  ASSERT_TRUE(waitUntil([&] { return shown("assistantTranscript") != nullptr; }));
  QQuickItem* transcript = shown("assistantTranscript");
  settle();
  EXPECT_EQ(transcript->property("contentY").toDouble(), 0) << "first shown: at the top";
  ASSERT_GT(scrolledShortOfTheEnd(transcript), 0);

  askAndFinish("Anything from Priya?");
  settle();
  EXPECT_NEAR(scrolledShortOfTheEnd(transcript), 0, 0.5) << "an answer given at once";

  generation_->unavailable.reset();
  assistant().ask("Anything about the deck?", *model_->store(), model_->accounts());
  ASSERT_TRUE(assistant().isAnswering());
  auto& reply = generation_->replies.back();
  reply.yield("SUMMARY: Two things.");
  settle();
  reply.yield("SUMMARY: Two things.\n1 | reply | Wants numbers\n2 | read | Worth a look");
  settle();
  EXPECT_NEAR(scrolledShortOfTheEnd(transcript), 0, 0.5) << "a streamed answer";
  reply.finish();
  ASSERT_TRUE(waitUntil([&] { return !assistant().isAnswering(); }));
  settle();
  ASSERT_EQ(followUpsShown().back(), '+');
  EXPECT_NEAR(scrolledShortOfTheEnd(transcript), 0, 0.5) << "its follow-ups after its last text";
}

// A long chat makes only the turns near the view, and more as they come
// near; made turns out of view are not drawn. Rows made above the view as
// the user scrolls up leave the view on the same lines.
TEST_F(AssistantViewTest, ALongChatMakesTheTurnsNearTheViewAndDrawsThoseInIt) {
  std::vector<AssistantTurn> turns;
  for (int i = 0; i < 80; ++i) {
    const bool user = i % 2 == 0;
    // Answers of two lengths, so a row's place until it is made is not
    // always its height.
    std::string answer = "SUMMARY: Answer " + std::to_string(i) + ", long enough to take two lines";
    if (i % 4 == 1) answer += "\n1 | reply | Wants numbers\n2 | read | Worth a look\n3 | fyi | Flight confirmed";
    turns.push_back({.id = UUID::random(),
                     .role = user ? AssistantTurn::Role::user : AssistantTurn::Role::assistant,
                     .text = user ? "Question " + std::to_string(i) : answer});
  }
  assistant().open({.id = UUID::random(), .title = "Long", .updated = model_->now(), .turns = std::move(turns)});
  ASSERT_TRUE(waitUntil([&] { return shown("assistantTranscript") != nullptr; }));
  auto* transcript = shown("assistantTranscript");
  QQuickItem* column = shown("transcriptColumn");
  ASSERT_TRUE(column);
  // The turns' rows, in order (the column also holds its repeater and the end row).
  auto rows = [&] {
    std::vector<QQuickItem*> out;
    for (QQuickItem* child : column->childItems())
      if (child->objectName() != "end" && child->property("turnID").isValid()) out.push_back(child);
    return out;
  };
  ASSERT_TRUE(waitUntil([&] { return rows().size() == 80u && window_.grabWindow().width() > 0; }));
  auto made = [&] {
    std::string out;
    for (QQuickItem* row : rows()) out += row->property("item").value<QQuickItem*>() ? '+' : '-';
    return out;
  };
  auto contentY = [&] { return transcript->property("contentY").toDouble(); };
  auto top = [&](QQuickItem* row) { return row->y() + column->y() - contentY(); };
  // Each made row is drawn when in view and only then.
  auto expectDrawnInView = [&](const char* where) {
    for (QQuickItem* row : rows()) {
      auto* item = row->property("item").value<QQuickItem*>();
      if (!item) continue;
      const double at = top(row);
      EXPECT_EQ(item->isVisible(), at + row->height() > 0 && at < transcript->height()) << where;
    }
  };
  // Made: every row in view or within a view's height below it; none
  // further down.
  const std::string atTop = made();
  const std::vector<QQuickItem*> all = rows();
  for (size_t i = 0; i < all.size(); ++i) {
    if (top(all[i]) < 2 * transcript->height()) {
      EXPECT_EQ(atTop[i], '+') << "turn " << i << ": " << atTop;
    }
    if (top(all[i]) > 2 * transcript->height() + 1) {
      EXPECT_EQ(atTop[i], '-') << "turn " << i << ": " << atTop;
    }
  }
  EXPECT_EQ(atTop.back(), '-');
  expectDrawnInView("at the top");

  // To the end: the rows there are made, as their places settle.
  for (int step = 0; step < 10; ++step) {
    transcript->setProperty("contentY", transcript->property("contentHeight").toDouble() - transcript->height());
    window_.grabWindow();
  }
  std::string atEnd = made();
  EXPECT_EQ(atEnd.front(), '+') << "made turns are kept";
  EXPECT_EQ(atEnd.back(), '+');
  EXPECT_NE(atEnd.find('-'), std::string::npos) << "the middle was never near: " << atEnd;
  expectDrawnInView("at the end");

  // Up, a view at a time: the turns coming near above are made, and what
  // was in view moves down by exactly the distance scrolled.
  for (int step = 0; step < 40 && made().find('-') != std::string::npos; ++step) {
    QQuickItem* anchor = nullptr;
    for (QQuickItem* row : rows())
      if (top(row) >= 0 && top(row) < transcript->height()) {
        anchor = row;
        break;
      }
    ASSERT_TRUE(anchor);
    const double before = top(anchor);
    const double distance = std::min(contentY(), transcript->height() / 2);
    transcript->setProperty("contentY", contentY() - distance);
    window_.grabWindow();
    window_.grabWindow();
    EXPECT_NEAR(top(anchor), before + distance, 0.5) << "step " << step << ": " << made();
  }
  EXPECT_EQ(made().find('-'), std::string::npos) << made();
  expectDrawnInView("scrolled up");
}

}  // namespace
}  // namespace quillmere
