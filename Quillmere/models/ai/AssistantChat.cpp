/*
 * Converts chats to and from JSON and keeps them in a history file. The JSON library finds the
 * to_json and from_json overloads by argument type, so a list of chats is encoded through its
 * chats down to their turns. A bad field throws while decoding, and read() turns that into an
 * absent result, while write() reports its failures by throwing.
 */
#include "models/ai/AssistantChat.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include <QSaveFile>

#include "model/JSON.h"
#include "platform/PrivateFiles.h"

namespace quillmere {

void to_json(JSON& json, const AssistantTurn& turn) {
  json = JSON{{"id", turn.id},     {"role", turn.role},           {"text", turn.text},
              {"sources", turn.sources}, {"isWorking", turn.isWorking}};
  setOptional(json, "error", turn.error);
}

void from_json(const JSON& json, AssistantTurn& turn) {
  turn.id = requiredField<UUID>(json, "id");
  turn.role = requiredField<AssistantTurn::Role>(json, "role");
  turn.text = requiredField<std::string>(json, "text");
  turn.sources = requiredField<std::vector<ThreadSummary>>(json, "sources");
  turn.isWorking = requiredField<bool>(json, "isWorking");
  turn.error = optionalField<std::string>(json, "error");
}

void to_json(JSON& json, const AssistantChat& chat) {
  json = JSON{{"id", chat.id}, {"title", chat.title}, {"updated", chat.updated}, {"turns", chat.turns}};
}

void from_json(const JSON& json, AssistantChat& chat) {
  chat.id = requiredField<UUID>(json, "id");
  chat.title = requiredField<std::string>(json, "title");
  chat.updated = requiredField<Date>(json, "updated");
  chat.turns = requiredField<std::vector<AssistantTurn>>(json, "turns");
}

namespace AssistantHistory {

std::optional<std::vector<AssistantChat>> read(const std::filesystem::path& file) {
  // Binary mode keeps the bytes as stored, without newline translation.
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return std::nullopt;
  try {
    return decodeJSON<std::vector<AssistantChat>>(bytes.str());
  } catch (const std::exception&) {
    // One bad chat rejects the whole file. An empty file ends here too, as it is not valid JSON.
    return std::nullopt;
  }
}

void write(const std::filesystem::path& file, const std::vector<AssistantChat>& chats) {
  PrivateFiles::createFolder(file.parent_path());
  // The count is capped to the list's size: 205 chats keep the first 200, 3 keep all 3. Callers
  // must put the chats worth keeping first.
  std::vector<AssistantChat> kept(chats.begin(), chats.begin() + std::min(chats.size(), kMaximumChats));
  // Encoded before the file is opened, so a failure here leaves the old history alone.
  std::string text = encodeJSON(kept);
  QSaveFile out(QString::fromStdString(file.string()));
  // The chats quote the user's mail: readable by the user alone, from the
  // first byte on (the mode is set on the file written aside, before it
  // holds anything, and moves over with it).
  if (!out.open(QIODevice::WriteOnly) || !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
      out.write(text.data(), qint64(text.size())) != qint64(text.size()) || !out.commit()) {
    // The first failing step skips those after it, so commit() runs only once the whole text is
    // written; without it, QSaveFile discards the new file.
    throw std::runtime_error(out.errorString().toStdString());
  }
}

}  // namespace AssistantHistory
}  // namespace quillmere
