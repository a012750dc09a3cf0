#pragma once

#include <filesystem>
#include <optional>
#include <vector>

#include <QObject>

#include "models/AssistantChat.h"

namespace quillmere {

// The mail assistant: its chat history here; asking and answering build on
// it. Main thread only.
class Assistant : public QObject {
  Q_OBJECT

 public:
  using Turn = AssistantTurn;
  using Chat = AssistantChat;

  explicit Assistant(QObject* parent = nullptr);

  // Where the history is kept; absent (demo mode, or no mail database on
  // disk) means nothing is ever read or written.
  const std::optional<std::filesystem::path>& historyURL() const { return historyURL_; }
  void setHistoryURL(std::optional<std::filesystem::path> file) { historyURL_ = std::move(file); }

  // The stored chats, most recently saved first.
  const std::vector<Chat>& chats() const { return chats_; }
  // Notifies only when the list changed.
  void setChats(std::vector<Chat> chats);

  // Points historyURL at `file` and reads it, all or nothing: the chats,
  // newest `updated` first, or an empty history when the file is missing
  // or any part of it fails to decode (remembered in historyReadFailed).
  void loadHistory(const std::filesystem::path& file);
  // True when the last load found a file it could not use; the next save
  // replaces that file.
  bool historyReadFailed() const { return historyReadFailed_; }

  // Writes the first 200 chats to historyURL; a failure is logged as
  // "Quillmere: couldn't save assistant history: ..." and changes nothing.
  void saveHistory();

 Q_SIGNALS:
  void chatsChanged();

 private:
  std::optional<std::filesystem::path> historyURL_;
  std::vector<Chat> chats_;
  bool historyReadFailed_ = false;
};

}  // namespace quillmere
