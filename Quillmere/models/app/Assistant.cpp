/*
 * Runs the assistant's chat: ask() appends the question and a working answer, then either writes a
 * basic answer in the same call or starts a streamed reply held in task_. Streamed text reaches
 * receive() and the finish or failure reaches end(); both act only while run, chat and turn index
 * still match the task. Leaving a chat goes through stop(), which stores it, while deleting goes
 * through abandon(), which does not. Changes to the stored chats end in saveHistory(), which sets
 * an undecodable history file aside before writing.
 */
#include "models/app/Assistant.h"

#include <algorithm>
#include <set>
#include <system_error>

#include "assistant/BasicAnswer.h"
#include "assistant/Prompt.h"
#include "assistant/Retrieval.h"
#include "base/Unicode.h"
#include "model/Error.h"
#include "models/ai/MailAI.h"
#include "models/ai/TextGeneration.h"
#include "models/base/StreamBridge.h"
#include "platform/Log.h"
#include "text/AssistantAnswer.h"

namespace quillmere {

namespace {

constexpr int kSourceLimit = 24;
constexpr size_t kTitleLength = 80;  // characters of the first question

const Log& log() {
  static const Log log("org.quillmere.Quillmere", "assistant");
  return log;
}

// What the user reads of a failed request.
std::string description(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const Error& failure) {
    // The first matching handler wins, so an Error shows its localized text when it has one and
    // what() otherwise.
    return failure.localizedDescription().value_or(failure.what());
  } catch (const std::exception& failure) {
    return failure.what();
  } catch (...) {
    return "Something went wrong.";
  }
}

}  // namespace

// One request to the model, identified by its run; its bridge reads the
// reply on a thread of its own and is cancelled with the task.
struct Assistant::AnswerTask {
  UUID run;
  std::optional<UUID> chatID;
  size_t index = 0;  // of the answer turn
  // Kept with people and question so that end() can build a basic answer without searching the
  // store again.
  std::vector<ThreadSummary> sources;
  std::shared_ptr<const std::set<std::string>> people;  // never null
  std::string question;
  StreamBridge<std::string> bridge;
};

// Constructor and destructor are defined here because the unique_ptr to AnswerTask needs the
// complete type, which the header only declares.
Assistant::Assistant(QObject* parent) : QObject(parent) {}

Assistant::~Assistant() = default;

void Assistant::setDraft(std::string draft) {
  if (draft == draft_) return;
  draft_ = std::move(draft);
  Q_EMIT draftChanged();
}

void Assistant::setShowsHistory(bool shows) {
  if (shows == showsHistory_) return;
  showsHistory_ = shows;
  Q_EMIT showsHistoryChanged();
}

void Assistant::setTurns(std::vector<Turn> turns) {
  // Turns compare without their sources; a change of sources alone is no
  // change anyone shows.
  bool changed = turns != turns_;
  turns_ = std::move(turns);
  if (changed) Q_EMIT turnsChanged();
}

void Assistant::setCurrentChatID(std::optional<UUID> id) {
  if (id == currentChatID_) return;
  currentChatID_ = id;
  Q_EMIT currentChatIDChanged();
}

void Assistant::setChats(std::vector<Chat> chats) {
  if (chats == chats_) return;
  chats_ = std::move(chats);
  Q_EMIT chatsChanged();
}

void Assistant::loadHistory(const std::filesystem::path& file) {
  historyURL_ = file;
  std::error_code error;
  bool exists = std::filesystem::exists(file, error);
  auto chats = AssistantHistory::read(file);
  // A missing file is an ordinary empty history; only one that exists and fails to decode has to
  // be set aside later.
  historyReadFailed_ = exists && !chats;
  if (!chats) return;
  std::stable_sort(chats->begin(), chats->end(),
                   [](const Chat& a, const Chat& b) { return a.updated > b.updated; });
  setChats(std::move(*chats));
}

void Assistant::ask(std::string_view question, Store& store, const std::vector<Account>& accounts) {
  // Copied before setDraft() clears the draft, since the question may be a view into that very
  // string.
  std::string q = Unicode::trimmingWhiteSpace(question);
  if (q.empty() || isAnswering()) return;
  setDraft("");
  // Collected before the new question is appended, so the prompt does not list it among the
  // earlier lines as well.
  std::vector<AssistantRules::ChatLine> earlier;
  for (const auto& turn : turns_) earlier.push_back({turn.role == Turn::Role::user, turn.text});
  if (!currentChatID_) setCurrentChatID(UUID::random());

  auto turns = turns_;
  turns.push_back(Turn{UUID::random(), Turn::Role::user, q, {}, false, std::nullopt});
  setTurns(std::move(turns));

  // Read once, so the retrieval, the prompt and a basic answer written here agree on the time.
  Date now = clock_();
  Calendar calendar = calendar_();
  auto retrieval = AssistantRules::retrieveThreads(q, store, kSourceLimit, now, calendar);
  turns = turns_;
  turns.push_back(Turn{UUID::random(), Turn::Role::assistant, "", retrieval.sources, true, std::nullopt});
  // The working answer's place: in a new chat the question is turn 0 and the answer turn 1. The
  // task finds its turn by this index.
  size_t index = turns.size() - 1;
  setTurns(std::move(turns));

  // Without an engine the answer is completed here: no run is renewed and no task is created.
  if (!generation_ || generation_->unavailableMessage()) {
    turns = turns_;
    turns[index].text = AssistantRules::basicAnswer(retrieval.sources, *retrieval.people, now);
    turns[index].isWorking = false;
    setTurns(std::move(turns));
    saveCurrentChat();
    return;
  }

  std::string name = accounts.empty() ? std::string() : accounts.front().displayName;
  std::string instructions = AssistantRules::systemPrompt(name, now, calendar);
  // Must come before the sources and people are moved into the task below.
  std::string prompt = AssistantRules::emailList(q, retrieval.sources, *retrieval.people, earlier, accounts, now, calendar);

  // Renewed before the task copies it; checks() would otherwise reject the reply as belonging to
  // another run.
  renewRun();
  auto task = std::make_unique<AnswerTask>();
  task->run = run_;
  task->chatID = currentChatID_;
  task->index = index;
  task->sources = std::move(retrieval.sources);
  task->people = std::move(retrieval.people);
  task->question = q;
  task->bridge.follow(
      this, reply(instructions, prompt), [this](std::string text) { receive(std::move(text)); },
      [this](std::exception_ptr error) { end(error); });
  task_ = std::move(task);
  Q_EMIT taskChanged();
}

// Requires a non-null generation_, which ask() has checked by the time it calls this.
Stream<std::string> Assistant::reply(const std::string& instructions, const std::string& prompt) {
  return generation_->start(instructions, prompt, MailAI::assistantBudget);
}

// The bridge delivers nothing once its task is cancelled, so a task that
// reaches these is the current one unless run, chat or transcript moved on.
bool Assistant::checks(const AnswerTask& task) const {
  return run_ == task.run && currentChatID_ == task.chatID && task.index < turns_.size();
}

// Each element carries the whole answer so far, so it replaces the text instead of being appended:
// "A", then "AB", then "ABC".
void Assistant::receive(std::string text) {
  if (!task_) return;
  if (!checks(*task_)) {
    // This destroys the task, so nothing of it may be used afterwards.
    dropTask();  // cancels the stream and with it the generation
    return;
  }
  Turn& answer = turns_[task_->index];
  if (answer.text == text) return;
  // Written in place: a copy of the whole transcript (every turn with its
  // sources) for each streamed element cost more than the element's views.
  answer.text = std::move(text);
  Q_EMIT turnsChanged();
}

void Assistant::end(std::exception_ptr error) {
  if (!task_) return;
  // Taken out of task_ first, so hasTask() is already false when listeners run, while the local
  // keeps the sources, people and question alive until the return.
  std::unique_ptr<AnswerTask> task = std::move(task_);
  Q_EMIT taskChanged();
  if (!checks(*task)) return;
  auto turns = turns_;
  Turn& answer = turns[task->index];
  if (error) answer.error = description(error);
  answer.isWorking = false;
  Date now = clock_();
  // An empty reply without an error becomes the full basic answer. An empty one with an error
  // skips this and can still get the item lines below.
  if (answer.text.empty() && !answer.error) {
    answer.text = AssistantRules::basicAnswer(task->sources, *task->people, now);
  } else if (AssistantRules::isAboutMail(task->question) && !task->sources.empty() &&
             AssistantAnswer::parse(answer.text, task->sources, now).items.empty()) {
    // A reply about mail that names no conversation gets the basic answer's item lines.
    std::string basic = AssistantRules::basicAnswer(task->sources, *task->people, now);
    // The first line of the basic answer is its summary, which is dropped here: "SUMMARY: ...\n1 |
    // reply | ..." adds only "1 | reply | ...".
    size_t firstBreak = basic.find('\n');
    answer.text += "\n" + (firstBreak == std::string::npos ? std::string() : basic.substr(firstBreak + 1));
  }
  setTurns(std::move(turns));
  saveCurrentChat();
}

void Assistant::renewRun() {
  run_ = UUID::random();
  Q_EMIT runChanged();
}

void Assistant::dropTask() {
  if (!task_) return;
  task_.reset();  // cancels the stream without waiting for its producer
  Q_EMIT taskChanged();
}

// Leaves the transcript alone, so a caller must finish or replace a working turn itself; otherwise
// isAnswering() stays true and ask() refuses new questions.
void Assistant::abandon() {
  renewRun();
  dropTask();
}

void Assistant::stop() {
  abandon();
  finishWorkingTurn();
  saveCurrentChat();
}

void Assistant::newChat() {
  // Has to come first: it stores the chat using the turns and id that are cleared next.
  stop();
  setTurns({});
  setDraft("");
  setCurrentChatID(std::nullopt);
}

void Assistant::open(Chat chat) {
  stop();
  setTurns(chat.turns);
  setCurrentChatID(chat.id);
  setDraft("");
}

void Assistant::remove(UUID chatID) {
  auto chats = chats_;
  chats.erase(std::remove_if(chats.begin(), chats.end(), [&](const Chat& chat) { return chat.id == chatID; }), chats.end());
  setChats(std::move(chats));
  if (currentChatID_ == chatID) {
    // Not stop(), which would save the chat and put it straight back into the list.
    abandon();
    setTurns({});
    setCurrentChatID(std::nullopt);
  }
  saveHistory();
}

void Assistant::deleteAll() {
  abandon();
  setChats({});
  setTurns({});
  setCurrentChatID(std::nullopt);
  saveHistory();
}

void Assistant::finishWorkingTurn() {
  if (!isAnswering()) return;
  auto turns = turns_;
  turns.back().isWorking = false;
  setTurns(std::move(turns));
}

void Assistant::saveCurrentChat() {
  if (!currentChatID_ || turns_.empty()) return;
  Chat chat;
  chat.id = *currentChatID_;
  chat.turns = turns_;
  // Cleared in the stored copy only. A chat reopened with a working last turn would block ask()
  // with no task to finish it.
  for (auto& turn : chat.turns) turn.isWorking = false;
  auto question = std::find_if(turns_.begin(), turns_.end(), [](const Turn& turn) { return turn.role == Turn::Role::user; });
  chat.title = question == turns_.end() ? std::string("Chat") : std::string(Unicode::characterPrefix(question->text, kTitleLength));
  chat.updated = clock_();
  auto chats = chats_;
  // Erasing and inserting at the front replaces the older copy and keeps the newest save first:
  // saving A turns [B, A] into [A, B].
  chats.erase(std::remove_if(chats.begin(), chats.end(), [&](const Chat& stored) { return stored.id == chat.id; }), chats.end());
  chats.insert(chats.begin(), std::move(chat));
  setChats(std::move(chats));
  saveHistory();
}

void Assistant::saveHistory() {
  if (!historyURL_) return;
  try {
    if (historyReadFailed_) {
      // The file held chats that could not be read: keep them beside it
      // rather than write over them, and never over an earlier such copy.
      auto aside = *historyURL_;
      aside += ".unreadable";
      std::error_code missing;
      for (int n = 2; std::filesystem::exists(aside, missing); ++n) {
        aside = *historyURL_;
        aside += ".unreadable-" + std::to_string(n);
      }
      if (std::filesystem::exists(*historyURL_, missing)) std::filesystem::rename(*historyURL_, aside);
      // Reached only once the rename has not thrown. After a failed rename the flag stays set and
      // the write is skipped, so the next save tries again.
      historyReadFailed_ = false;
    }
    AssistantHistory::write(*historyURL_, chats_);
  } catch (const std::exception& failure) {
    log().error("Quillmere: couldn't save assistant history: %s", failure.what());
  }
}

}  // namespace quillmere
