#pragma once

#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QObject>
#include <QString>

#include "model/Account.h"
#include "model/Date.h"
#include "model/UUID.h"
#include "platform/Stream.h"
#include "models/ai/AssistantChat.h"
#include "text/Calendar.h"

namespace quillmere {

class Store;
class TextGeneration;

// The mail assistant: the chat on screen, the question being typed, the one
// answer that may be running, and the stored chats with their file. Asking
// appends the question and a working answer, picks the conversations that
// fit, and either writes the basic answer at once (no engine can run) or
// streams the model's reply into the answer. A run identity, renewed when a
// request starts or is abandoned, keeps late results from touching the chat.
//
// Main thread only. Each signal fires only when its value changed.
class Assistant : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString draft READ draftText WRITE setDraftText NOTIFY draftChanged)
  Q_PROPERTY(bool showsHistory READ showsHistory WRITE setShowsHistory NOTIFY showsHistoryChanged)
  Q_PROPERTY(bool isAnswering READ isAnswering NOTIFY turnsChanged)

 public:
  using Turn = AssistantTurn;
  using Chat = AssistantChat;

  explicit Assistant(QObject* parent = nullptr);
  ~Assistant() override;

  // The text-generation service; null (the default) means no engine can run.
  void setTextGeneration(std::shared_ptr<TextGeneration> generation) { generation_ = std::move(generation); }
  // What the retrieval, the prompts and the saved chats read as "now", and
  // the calendar of the dates in the prompts, read at each question.
  void setClock(Clock clock) { clock_ = std::move(clock); }
  void setCalendar(std::function<Calendar()> calendar) { calendar_ = std::move(calendar); }

  // The transcript on screen, oldest first.
  const std::vector<Turn>& turns() const { return turns_; }
  // The question being typed.
  const std::string& draft() const { return draft_; }
  void setDraft(std::string draft);
  // The chat on screen; absent until a new chat's first question.
  const std::optional<UUID>& currentChatID() const { return currentChatID_; }
  // The identity of the latest request; renewed when a request starts and
  // whenever one is abandoned.
  const UUID& run() const { return run_; }
  // True while an answer streams (the running task; cancelling it stops the
  // generation behind it).
  bool hasTask() const { return task_ != nullptr; }
  // True while the last turn is a working answer.
  bool isAnswering() const { return !turns_.empty() && turns_.back().isWorking; }
  // Whether the history panel is shown; only the pane sets it.
  bool showsHistory() const { return showsHistory_; }
  void setShowsHistory(bool shows);

  // Where the history is kept; absent (demo mode, or no mail database on
  // disk) means nothing is ever read or written.
  const std::optional<std::filesystem::path>& historyURL() const { return historyURL_; }
  void setHistoryURL(std::optional<std::filesystem::path> file) { historyURL_ = std::move(file); }

  // The stored chats, most recently saved first.
  const std::vector<Chat>& chats() const { return chats_; }
  // Notifies only when the list changed.
  void setChats(std::vector<Chat> chats);

  // Points historyURL at `file` and reads it, all or nothing: the chats, or
  // an empty history when the file is missing or any part of it fails to
  // decode (remembered in historyReadFailed).
  void loadHistory(const std::filesystem::path& file);
  // True when the last load found a file it could not use; the next save
  // first moves that file aside as "<name>.unreadable", so the chats it may
  // still hold are never written over.
  bool historyReadFailed() const { return historyReadFailed_; }

  // Asks about the mail in store; accounts are the application's, in order
  // (the first one's display name names the user). Ignored when the trimmed
  // question is empty or an answer is working. The retrieval, and without an
  // engine the whole basic answer, happen before it returns.
  void ask(std::string_view question, Store& store, const std::vector<Account>& accounts);
  // The stop control: abandons the running answer, keeping and storing what
  // it showed.
  void stop();
  // Abandons any running answer, stores the chat on screen and shows an empty one.
  void newChat();
  // Abandons any running answer, stores the chat on screen and shows `chat`.
  // This and remove() take their argument by value: a chat or id read from
  // chats() must stay what the caller meant while the list is rewritten.
  void open(Chat chat);
  // Removes the stored chat with that id (and the transcript when it is the
  // one on screen, abandoning its answer), then saves.
  void remove(UUID chatID);
  // Abandons any running answer, removes every chat and the transcript, and saves.
  void deleteAll();
  // Clears the working flag of the last turn.
  void finishWorkingTurn();
  // Stores the transcript as the chat currentChatID (title: the first
  // question cut to 80 characters) at the front of chats, and saves.
  void saveCurrentChat();
  // Writes the first 200 chats to historyURL; a failure is logged as
  // "Quillmere: couldn't save assistant history: ..." and changes nothing.
  void saveHistory();

 Q_SIGNALS:
  void turnsChanged();
  void draftChanged();
  void chatsChanged();
  void currentChatIDChanged();
  void showsHistoryChanged();
  void runChanged();
  void taskChanged();

 private:
  struct AnswerTask;

  QString draftText() const { return QString::fromStdString(draft_); }
  void setDraftText(const QString& text) { setDraft(text.toStdString()); }
  void setTurns(std::vector<Turn> turns);
  void setCurrentChatID(std::optional<UUID> id);
  void renewRun();
  void dropTask();
  void abandon();
  Stream<std::string> reply(const std::string& instructions, const std::string& prompt);
  bool checks(const AnswerTask& task) const;
  void receive(std::string text);
  void end(std::exception_ptr error);

  std::shared_ptr<TextGeneration> generation_;
  Clock clock_ = systemClock();
  std::function<Calendar()> calendar_ = [] { return Calendar::current(); };

  std::vector<Turn> turns_;
  std::string draft_;
  std::unique_ptr<AnswerTask> task_;
  UUID run_ = UUID::random();
  std::optional<UUID> currentChatID_;
  bool showsHistory_ = false;
  std::optional<std::filesystem::path> historyURL_;
  std::vector<Chat> chats_;
  bool historyReadFailed_ = false;
};

}  // namespace quillmere
