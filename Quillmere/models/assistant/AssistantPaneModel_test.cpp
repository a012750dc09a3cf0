// The assistant pane's model over a real application model with a scripted
// language model: the question box's button, Stop, New Chat, the recent
// chats, the engine texts, when the transcript follows its end, where links
// go, and a question answered by the generated tiny model end to end.
#include "models/assistant/AssistantPaneModel.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <fstream>
#include <sstream>

#include "local-model/testing/TinyModel.h"
#include "models/ai/LocalAIManager.h"
#include "models/ai/SystemModel.h"
#include "models/app/Assistant.h"
#include "models/assistant/HistoryPanelModel.h"
#include "models/testing/AppModelFixture.h"
#include "models/testing/ScriptedGeneration.h"
#include "models/testing/TinyModelTesting.h"

namespace quillmere::testing {
namespace {

class AssistantPaneModelTest : public AppModelFixture {
 protected:
  void SetUp() override {
    textGeneration = generation;
    AppModelFixture::SetUp();
    message(inbox, "dinner", {.subject = "Dinner on Friday", .fromName = "Anna", .fromEmail = "anna@x.org"});
    message(inbox, "deck", {.subject = "The deck", .fromName = "Priya", .fromEmail = "priya@x.org"});
    pane.setApp(model.get());
  }

  Assistant& assistant() { return *model->assistant(); }
  void type(const std::string& text) { assistant().setDraft(text); }
  Stream<std::string>::Producer& reply() { return generation->replies.back(); }
  bool lastTextIs(const std::string& text) { return !assistant().turns().empty() && assistant().turns().back().text == text; }
  // The stored chats as the history file holds them.
  std::string historyFile() {
    std::ifstream in(home.home() / "data" / "assistant-chats.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::shared_ptr<ScriptedGeneration> generation = std::make_shared<ScriptedGeneration>();
  AssistantPaneModel pane;
};

TEST_F(AssistantPaneModelTest, AskAndStopFollowTheDraftAndTheAnswer) {
  EXPECT_FALSE(pane.showsTranscript());
  struct Case {
    std::string draft;
    bool canAsk;
  };
  for (const Case& c : std::vector<Case>{{"", false}, {" \n \t\n", false}, {"x", true}, {std::string(10'000, 'q'), true}}) {
    type(c.draft);
    EXPECT_EQ(pane.canAsk(), c.canAsk) << c.draft.size();
  }
  // Only line breaks: Return reaches the assistant, which refuses it.
  type("\n\n\n");
  QSignalSpy focus(&pane, &AssistantPaneModel::focusRequested);
  pane.send();
  EXPECT_FALSE(pane.showsTranscript());
  EXPECT_EQ(assistant().draft(), "\n\n\n");
  EXPECT_EQ(focus.count(), 1);

  type("  Anything from Anna?\n");
  pane.send();
  EXPECT_TRUE(pane.showsTranscript());
  EXPECT_TRUE(pane.isAnswering());
  EXPECT_EQ(assistant().draft(), "");
  EXPECT_EQ(pane.transcript()->rowCount(), 2);

  // While it works, Stop shows whatever is typed; Return is refused and
  // the question stays in the field.
  type("And Priya?");
  EXPECT_TRUE(pane.canAsk());
  pane.send();
  EXPECT_EQ(assistant().turns().size(), 2u);
  EXPECT_EQ(assistant().draft(), "And Priya?");

  reply().yield("SUMMARY: Anna asks");
  ASSERT_TRUE(waitUntil([&] { return lastTextIs("SUMMARY: Anna asks"); }));
  pane.stop();
  EXPECT_FALSE(pane.isAnswering());
  EXPECT_FALSE(assistant().hasTask());
  // A late element of the stopped run changes nothing.
  reply().yield("SUMMARY: Anna asks about dinner");
  QCoreApplication::processEvents();
  EXPECT_EQ(assistant().turns().back().text, "SUMMARY: Anna asks");
  ASSERT_FALSE(assistant().chats().empty());
  EXPECT_EQ(assistant().chats().front().title, "Anything from Anna?");
  EXPECT_EQ(assistant().chats().front().turns.back().text, "SUMMARY: Anna asks");
  EXPECT_NE(historyFile().find("SUMMARY: Anna asks"), std::string::npos);
}

TEST_F(AssistantPaneModelTest, NewChatRecentChatsAndEngineTexts) {
  EXPECT_EQ(pane.subtitle(), "Tiny, on this computer");
  EXPECT_FALSE(pane.showsNotice());
  generation->unavailable = "No model";
  pane.refreshEngine();
  EXPECT_EQ(pane.subtitle(), "Basic answers");
  EXPECT_TRUE(pane.showsNotice());
  EXPECT_TRUE(pane.recentChats().isEmpty());

  // Five chats, answered at once without an engine.
  for (int i = 1; i <= 5; ++i) {
    pane.ask(QStringLiteral("Question %1").arg(i));
    EXPECT_FALSE(pane.isAnswering());
    timers->advance(60);
    QSignalSpy focus(&pane, &AssistantPaneModel::focusRequested);
    pane.newChat();
    EXPECT_EQ(focus.count(), 1);
    EXPECT_FALSE(pane.showsTranscript());
    EXPECT_EQ(pane.transcript()->rowCount(), 0);
  }
  ASSERT_EQ(pane.recentChats().size(), 3);
  EXPECT_EQ(pane.recentChats()[0].toMap()["title"].toString(), "Question 5");
  EXPECT_EQ(pane.recentChats()[2].toMap()["title"].toString(), "Question 3");

  // A recent chat opens into the transcript; an id no longer stored does nothing.
  pane.openChat(pane.recentChats()[1].toMap()["id"].toString());
  EXPECT_TRUE(pane.showsTranscript());
  EXPECT_EQ(assistant().turns().front().text, "Question 4");
  pane.openChat(QString::fromStdString(UUID::random().uuidString()));
  EXPECT_EQ(assistant().turns().front().text, "Question 4");

  // The history popover takes the keyboard while open; closing it, however
  // it closes, hands typing back to the question field.
  QSignalSpy focus(&pane, &AssistantPaneModel::focusRequested);
  pane.showHistory();
  EXPECT_TRUE(assistant().showsHistory());
  EXPECT_EQ(focus.count(), 0);
  pane.toggleHistory();
  EXPECT_FALSE(assistant().showsHistory());
  EXPECT_EQ(focus.count(), 1);
  pane.showHistory();
  assistant().setShowsHistory(false);  // the popover's Escape
  EXPECT_EQ(focus.count(), 2);
}

TEST_F(AssistantPaneModelTest, TheTranscriptFollowsItsEndAfterItIsShown) {
  QSignalSpy scrolls(&pane, &AssistantPaneModel::scrollRequested);
  auto taken = [&] {
    QCoreApplication::processEvents();
    std::vector<bool> out;
    for (const auto& call : scrolls) out.push_back(call.at(0).toBool());
    scrolls.clear();
    return out;
  };
  pane.ask("Anything from Anna?");
  EXPECT_EQ(taken(), std::vector<bool>{});  // first shown: at the top
  EXPECT_FALSE(pane.followsEnd());
  reply().yield("SUMMARY: A");
  ASSERT_TRUE(waitUntil([&] { return lastTextIs("SUMMARY: A"); }));
  reply().yield("SUMMARY: Anna");
  ASSERT_TRUE(waitUntil([&] { return lastTextIs("SUMMARY: Anna"); }));
  reply().finish();
  ASSERT_TRUE(waitUntil([&] { return !pane.isAnswering(); }));
  auto streamed = taken();
  ASSERT_FALSE(streamed.empty());
  for (bool animated : streamed) EXPECT_FALSE(animated);
  // The answer's last parts (its follow-ups) still come into view.
  EXPECT_TRUE(pane.followsEnd());

  // Moved by hand, the chat stays put until the next scroll.
  pane.userScrolled();
  EXPECT_FALSE(pane.followsEnd());
  pane.ask("And Priya?");
  EXPECT_EQ(taken(), std::vector<bool>{true});
  EXPECT_TRUE(pane.followsEnd());
  reply().finish();
  ASSERT_TRUE(waitUntil([&] { return !pane.isAnswering(); }));

  // A pane made over a chat already on screen does not move for it.
  AssistantPaneModel later;
  QSignalSpy laterScrolls(&later, &AssistantPaneModel::scrollRequested);
  later.setApp(model.get());
  EXPECT_TRUE(later.showsTranscript());
  EXPECT_EQ(later.transcript()->rowCount(), 4);
  QCoreApplication::processEvents();
  EXPECT_EQ(laterScrolls.count(), 0);
  EXPECT_FALSE(later.followsEnd());

  // A new chat's first question starts at the top again.
  pane.newChat();
  taken();
  EXPECT_FALSE(pane.followsEnd());
  pane.ask("Anything from Anna?");
  EXPECT_EQ(taken(), std::vector<bool>{});
  EXPECT_FALSE(pane.followsEnd());
}

TEST_F(AssistantPaneModelTest, LinksOpenCitationsOrGoToTheDesktopOrNowhere) {
  pane.ask("Anything new?");
  ASSERT_GE(assistant().turns().back().sources.size(), 2u);
  const ThreadSummary second = assistant().turns().back().sources[1];
  reply().yield("SUMMARY: Two [1] [2].");
  reply().finish();
  ASSERT_TRUE(waitUntil([&] { return !pane.isAnswering(); }));

  struct Case {
    const char* link;
    bool handled;
    const char* desktop;  // what reached the opener, if anything
  };
  const std::vector<Case> cases = {
      {"quillmere-ref://0", false, nullptr},
      {"quillmere-ref://-1", false, nullptr},
      {"quillmere-ref://3", false, nullptr},
      {"quillmere-ref://b", false, nullptr},
      {"quillmere-ref://99999999999999999999", false, nullptr},
      {"QUILLMERE-REF://2", false, nullptr},
      {"file:///etc/passwd", false, nullptr},
      {"https://example.com/a", true, "https://example.com/a"},
      {"mailto:anna@x.org", true, "mailto:anna@x.org"},
  };
  model->setShowsAssistant(true);
  for (const Case& c : cases) {
    desktop->openedURLs.clear();
    EXPECT_EQ(pane.openCitation(c.link), c.handled) << c.link;
    EXPECT_EQ(desktop->openedURLs, c.desktop ? std::vector<std::string>{c.desktop} : std::vector<std::string>{}) << c.link;
    EXPECT_TRUE(model->showsAssistant()) << c.link;
  }
  // "+2" is 2: the source opens and the pane closes.
  desktop->openedURLs.clear();
  EXPECT_TRUE(pane.openCitation("quillmere-ref://+2"));
  EXPECT_FALSE(model->showsAssistant());
  EXPECT_TRUE(desktop->openedURLs.empty());
  EXPECT_TRUE(waitUntil([&] { return model->selectedThreadID() == second.id(); }));
}

// The application's own service over the generated tiny model.
class AssistantPaneTinyModelTest : public AppModelFixture {
 protected:
  void SetUp() override {
    tiny.scripts = {{.after = "\n", .reply = {"SUMMARY: Anna", " wrote", ".\n1 | reply | Dinner"}}};
    manager = tinyModelManager(tiny, dir.path());
    textGeneration = std::make_shared<MailAIGeneration>([this] { return MailAI::Engines{*manager, SystemModel::platform()}; });
    AppModelFixture::SetUp();
    message(inbox, "dinner", {.subject = "Dinner on Friday", .fromName = "Anna", .fromEmail = "anna@x.org"});
  }
  TempDir dir;
  TinyModel tiny;
  std::unique_ptr<LocalAIManager> manager;
};

TEST_F(AssistantPaneTinyModelTest, AQuestionStreamsIntoTheTranscriptAndTheHistoryFile) {
  AssistantPaneModel pane;
  pane.setApp(model.get());
  EXPECT_EQ(pane.subtitle(), "Tiny, on this computer");
  int streamed = 0;
  QObject::connect(&pane, &AssistantPaneModel::scrollRequested, [&](bool animated) { streamed += animated ? 0 : 1; });
  model->assistant()->setDraft("Anything from Anna?");
  pane.send();
  EXPECT_TRUE(pane.isAnswering());
  ASSERT_TRUE(waitUntil([&] { return !pane.isAnswering(); }, std::chrono::seconds(60)));
  // The scroll is decided on the loop's next turn: when the whole answer
  // arrived within one turn, its decision is still queued.
  QCoreApplication::sendPostedEvents(&pane, QEvent::MetaCall);
  EXPECT_EQ(model->assistant()->turns().back().text, "SUMMARY: Anna wrote.\n1 | reply | Dinner");
  EXPECT_EQ(pane.transcript()->rowCount(), 2);
  EXPECT_GE(streamed, 1);
  std::ifstream in(home.home() / "data" / "assistant-chats.json");
  std::stringstream file;
  file << in.rdbuf();
  EXPECT_NE(file.str().find("SUMMARY: Anna wrote."), std::string::npos);
  EXPECT_NE(file.str().find("Anything from Anna?"), std::string::npos);
}

// ---- The history panel ----

class HistoryPanelModelTest : public AssistantPaneModelTest {
 protected:
  void SetUp() override {
    AssistantPaneModelTest::SetUp();
    generation->unavailable = "No model";  // basic answers, stored at once
    for (const char* question : {"Invoices from Northwind", "What's new?", "Anything about the zeppelin?"}) {
      pane.ask(question);
      timers->advance(60);
      pane.newChat();
    }
    history.setApp(model.get());
  }
  std::vector<std::string> rows() {
    std::vector<std::string> out;
    for (const QVariant& row : history.rows()) {
      auto map = row.toMap();
      out.push_back((map["kind"] == "header" ? "# " : "") + map["title"].toString().toStdString() +
                    (map["isCurrent"].toBool() ? " *" : ""));
    }
    return out;
  }
  HistoryPanelModel history;
};

TEST_F(HistoryPanelModelTest, ListsFiltersOpensAndDeletes) {
  EXPECT_EQ(rows(), (std::vector<std::string>{"# Today", "Anything about the zeppelin?", "What's new?", "Invoices from Northwind"}));
  history.setQuery(QStringLiteral("  NORTHWIND "));
  EXPECT_EQ(rows(), (std::vector<std::string>{"# Today", "Invoices from Northwind"}));
  history.setQuery(QStringLiteral("quarterly budget"));
  EXPECT_TRUE(history.isEmpty());
  EXPECT_EQ(history.emptyTitle(), "No chats match");
  EXPECT_EQ(history.emptyDetail(), "");
  EXPECT_TRUE(history.hasChats());
  history.setQuery({});

  // Opening closes the panel and marks the row.
  assistant().setShowsHistory(true);
  const QString whatsNew = history.rows()[2].toMap()["id"].toString();
  history.open(whatsNew);
  EXPECT_FALSE(assistant().showsHistory());
  EXPECT_EQ(rows(), (std::vector<std::string>{"# Today", "Anything about the zeppelin?", "What's new? *", "Invoices from Northwind"}));

  // Deleting another chat neither opens it nor closes the panel.
  assistant().setShowsHistory(true);
  history.remove(history.rows()[1].toMap()["id"].toString());
  ASSERT_FALSE(assistant().turns().empty());
  EXPECT_TRUE(assistant().showsHistory());
  EXPECT_EQ(assistant().turns().front().text, "What's new?");
  EXPECT_EQ(rows(), (std::vector<std::string>{"# Today", "What's new? *", "Invoices from Northwind"}));

  // New Chat closes the panel; nothing is current.
  history.newChat();
  EXPECT_FALSE(assistant().showsHistory());
  EXPECT_EQ(rows(), (std::vector<std::string>{"# Today", "What's new?", "Invoices from Northwind"}));

  assistant().setShowsHistory(true);
  history.deleteAll();
  EXPECT_TRUE(assistant().showsHistory());
  EXPECT_TRUE(history.isEmpty());
  EXPECT_FALSE(history.hasChats());
  EXPECT_EQ(history.emptyTitle(), "No chats yet");
  EXPECT_EQ(history.emptyDetail(), "Your questions and answers will be kept here, on this computer.");
  EXPECT_EQ(historyFile(), "[]");
}

TEST_F(HistoryPanelModelTest, DaysPassingMoveChatsUnderOlderHeadings) {
  timers->advance(8 * 86400.0);
  history.setQuery(QStringLiteral(" \t"));
  EXPECT_EQ(rows(), (std::vector<std::string>{"# Previous 30 Days", "Anything about the zeppelin?", "What's new?",
                                              "Invoices from Northwind"}));
}

}  // namespace
}  // namespace quillmere::testing
