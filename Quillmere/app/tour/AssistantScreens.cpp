// The assistant pane: empty, answering, answered, and its chat history
// with a query, no match, nothing saved and the clear confirmation.
#include "app/tour/Tour.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QQuickWindow>

#include "app/QuillmereApp.h"
#include "models/ai/TextGeneration.h"
#include "models/app/Assistant.h"
#include "models/assistant/HistoryPanelModel.h"

namespace quillmere::tour {

namespace {

// A language model that writes a structured answer over the first sources
// it was given; `holds` leaves it half written and working.
class AnswerGeneration : public TextGeneration {
 public:
  explicit AnswerGeneration(bool holds) : holds_(holds) {}
  std::optional<std::string> unavailableMessage() const override { return std::nullopt; }
  std::string engineName() const override { return catalogModelName(); }
  // The prompts and the limit are ignored, so the answer is the same whatever is asked.
  Stream<std::string> generate(const std::string&, const std::string&, int) override {
    const std::string text =
        "SUMMARY: Priya needs the quarterly numbers before Thursday [1], and your flight is confirmed [2].\n"
        "1 | reply | Wants the Q4 revenue figure by Wednesday noon\n"
        "2 | fyi | Flight confirmed, seat 14C\n"
        "3 | promo | Weekly digest";
    auto [stream, producer] = Stream<std::string>::make();
    if (holds_) {
      // The first 60 characters end at "before Thursday [", in the middle of a source mark, as a
      // real stream may stop.
      producer.yield(text.substr(0, 60));
      held_.push_back(producer);  // never finished: the answer stays working
    } else {
      producer.yield(text.substr(0, text.size() / 2));
      // Each yield carries the whole text so far, not just the new part, so the second repeats the
      // first half.
      producer.yield(text);
      producer.finish();
    }
    // A structured binding is not moved on return by itself, so the move is spelled out.
    return std::move(stream);
  }

 private:
  bool holds_;
  // Keeps the producers of unfinished answers alive as long as the generator, so that their
  // streams are not abandoned.
  std::vector<Stream<std::string>::Producer> held_;
};

// Earlier chats, saved from today back to last month.
void storedChats(AppModel& model) {
  // Ages are counted back from the model's clock, not the system's, so the chats keep their
  // distance from what the model takes as today.
  const double now = model.now().secondsSince1970;
  struct Saved {
    const char* title;
    double ago;
  };
  // Ages in seconds, newest first: 600 is ten minutes, 86400 + 1800 is a day and a half hour, and
  // 45 * 86400 is 45 days.
  const std::vector<Saved> saved = {{"What do I need to reply to?", 600},
                                    {"Invoices from Northwind this month", 3 * 3600},
                                    {"Summarize my unread mail", 86400 + 1800},
                                    {"Any sign-in codes or receipts?", 3 * 86400},
                                    {"Who hasn't replied to me?", 12 * 86400},
                                    {"Digest of today's newsletters", 45 * 86400}};
  std::vector<AssistantChat> chats;
  for (const Saved& chat : saved) {
    AssistantChat made{.id = UUID::random(), .title = chat.title,
                                  .updated = Date::fromUnix(now - chat.ago)};
    made.turns = {{.id = UUID::random(), .role = AssistantTurn::Role::user, .text = chat.title},
                  {.id = UUID::random(), .role = AssistantTurn::Role::assistant,
                   .text = "SUMMARY: Nothing needs you."}};
    chats.push_back(std::move(made));
  }
  // Hands over the full list in one go, in place of adding chat by chat.
  model.assistant()->setChats(std::move(chats));
}

// The pane on screen, with `questions` asked one after the other.
std::function<void(AppModel&)> assistantPane(bool chats, std::vector<const char*> questions = {}) {
  // Captures by value, since the function runs after this one has returned. The questions are bare
  // pointers and must be literals or live as long.
  return [chats, questions](AppModel& model) {
    if (chats) storedChats(model);
    model.setShowsAssistant(true);
    settle(20);
    for (const char* question : questions) {
      model.assistant()->ask(question, *model.store(), model.accounts());
      // The next question waits until this answer is done. With a generator that holds its answer,
      // the loop runs out its three seconds and leaves the pane still answering, which is the
      // state wanted there.
      for (QDeadlineTimer deadline(3000); !deadline.hasExpired() && model.assistant()->isAnswering();)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
  };
}

// The history popover open with `query` typed; `clear` asks to clear it.
std::function<QQuickWindow*(QuillmereApp&)> historyPopover(const char* query, bool clear = false) {
  return [query, clear](QuillmereApp& app) {
    // Opened and settled first, because the panel's model is then looked up among the window's
    // objects. If it is not found, the query is skipped and the window is still returned.
    app.model().assistant()->setShowsHistory(true);
    settle(20);
    QQuickWindow* window = app.mainWindow();
    if (auto* history = window->findChild<HistoryPanelModel*>()) history->setQuery(QString::fromUtf8(query));
    if (clear) {
      if (auto* dialog = window->findChild<QObject*>(QStringLiteral("clearHistoryDialog")))
        QMetaObject::invokeMethod(dialog, "open");
    }
    settle(20);
    return window;
  };
}

}  // namespace

Screens assistantScreens() {
  Screens screens;
  // One generator serves several screens, which works because it keeps nothing between answers
  // when it does not hold them.
  auto answers = std::make_shared<AnswerGeneration>(false);
  auto paneWindow = [](QuillmereApp& app) { return app.mainWindow(); };
  screens.push_back({"assistant-empty", true, 0, assistantPane(true), paneWindow, answers});
  screens.push_back({"assistant-empty-basic", true, 0, assistantPane(false), paneWindow, cannedGeneration(false)});
  // Has a generator of its own, the only one here that holds its answer.
  screens.push_back({"assistant-answering", true, 0, assistantPane(true, {"What needs me today?"}), paneWindow,
                     std::make_shared<AnswerGeneration>(true)});
  screens.push_back({"assistant-idle", true, 0, assistantPane(true, {"What needs me today?", "Anything else?"}), paneWindow, answers});
  screens.push_back({"assistant-history", true, 0, assistantPane(true, {"What needs me today?"}), historyPopover(""), answers});
  // None of the stored titles contains "quarterly budget", so the list comes out empty although
  // chats are saved; the next screen is empty because none are.
  screens.push_back({"assistant-history-no-match", true, 0, assistantPane(true), historyPopover("quarterly budget"), answers});
  screens.push_back({"assistant-history-empty", true, 0, assistantPane(false), historyPopover(""), answers});
  screens.push_back({"assistant-history-clear", true, 0, assistantPane(true), historyPopover("", true), answers});
  return screens;
}

}  // namespace quillmere::tour
