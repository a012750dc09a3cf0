/*
 * Holds the assistant's chats in memory and moves them to and from the history file through
 * AssistantHistory.
 */
#include "models/Assistant.h"

#include <algorithm>
#include <system_error>

#include "platform/Log.h"

namespace quillmere {

namespace {
const Log& log() {
  static const Log log("org.quillmere.Quillmere", "assistant");
  return log;
}
}  // namespace

Assistant::Assistant(QObject* parent) : QObject(parent) {}

void Assistant::setChats(std::vector<Chat> chats) {
  if (chats == chats_) return;
  chats_ = std::move(chats);
  Q_EMIT chatsChanged();
}

void Assistant::loadHistory(const std::filesystem::path& file) {
  historyURL_ = file;
  // With an error code, exists() reports a failed check as false instead of throwing.
  std::error_code error;
  bool exists = std::filesystem::exists(file, error);
  auto chats = AssistantHistory::read(file);
  // A missing file is an ordinary first start, not a failed read.
  historyReadFailed_ = exists && !chats;
  if (!chats) return;
  // Stable, so chats with equal times keep their order from the file.
  std::stable_sort(chats->begin(), chats->end(),
                   [](const Chat& a, const Chat& b) { return a.updated > b.updated; });
  setChats(std::move(*chats));
}

void Assistant::saveHistory() {
  if (!historyURL_) return;
  try {
    AssistantHistory::write(*historyURL_, chats_);
    // Reached only when the write didn't throw.
    historyReadFailed_ = false;
  } catch (const std::exception& failure) {
    log().error("Quillmere: couldn't save assistant history: %s", failure.what());
  }
}

}  // namespace quillmere
