#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "model/Date.h"
#include "model/RawValue.h"
#include "model/ThreadSummary.h"
#include "model/UUID.h"

namespace quillmere {

// One question or answer of the mail assistant. Equal when id, text,
// isWorking and error are equal; role and sources take no part.
struct AssistantTurn {
  enum class Role { user, assistant };

  UUID id;
  Role role = Role::user;
  std::string text;                    // the question as typed, or the answer in the reply format
  std::vector<ThreadSummary> sources;  // what the answer was given over, in numbered order
  bool isWorking = false;              // the answer is still being produced
  std::optional<std::string> error;    // why the answer failed, for the user

  bool operator==(const AssistantTurn& other) const {
    return id == other.id && text == other.text && isWorking == other.isWorking && error == other.error;
  }
};

constexpr std::string_view rawValue(AssistantTurn::Role role) {
  return role == AssistantTurn::Role::assistant ? "assistant" : "user";
}
template <>
struct EnumCases<AssistantTurn::Role> {
  static constexpr std::array all = {AssistantTurn::Role::user, AssistantTurn::Role::assistant};
};

// One stored chat with the assistant. Equal when all fields are equal.
struct AssistantChat {
  UUID id;
  std::string title;  // the first question, cut to 80 characters, or "Chat"
  Date updated;       // when the chat was last saved
  std::vector<AssistantTurn> turns;  // oldest first

  bool operator==(const AssistantChat&) const = default;
};

// JSON forms (model/JSON.h rules): the field names as keys, every key
// required on reading except a turn's "error", which is written only when
// present; ids in upper case, dates as seconds since 2001.
void to_json(nlohmann::json& json, const AssistantTurn& turn);
void from_json(const nlohmann::json& json, AssistantTurn& turn);
void to_json(nlohmann::json& json, const AssistantChat& chat);
void from_json(const nlohmann::json& json, AssistantChat& chat);

// The history file "assistant-chats.json": one compact JSON array of chats.
namespace AssistantHistory {

inline constexpr const char* kFileName = "assistant-chats.json";
inline constexpr size_t kMaximumChats = 200;

// The chats in file order, all or nothing: absent when the file is missing,
// unreadable or anything in it fails to decode. Never throws.
std::optional<std::vector<AssistantChat>> read(const std::filesystem::path& file);

// Writes the first kMaximumChats chats in one atomic replacement, creating
// the folder. Throws std::runtime_error (folder or file) with a plain
// description; the old file then stays as it was.
void write(const std::filesystem::path& file, const std::vector<AssistantChat>& chats);

}  // namespace AssistantHistory
}  // namespace quillmere
