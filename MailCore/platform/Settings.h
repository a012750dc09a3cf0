#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace quillmere {

// The user's settings: one JSON object in a file that the application and the
// "--mcp" server share. Booleans, numbers, texts, lists and dictionaries keep
// their JSON types. Every read reads the file afresh; every write replaces the
// file atomically and is serialised with other writers, in this process and in
// others, so a read-modify-write through update() loses no entry. A malformed
// file reads as empty and is kept aside (".malformed") before the next write.
// Reads include values still on their way (SettingsWriter). Any thread.
class Settings {
 public:
  explicit Settings(std::filesystem::path file);
  // The settings file under the current XDG config home.
  static Settings standard();

  const std::filesystem::path& file() const { return file_; }

  // The whole object; empty when the file is missing or malformed.
  nlohmann::json all() const;
  // The value under key, or null when absent.
  nlohmann::json value(std::string_view key) const;

  // Typed reads: absent when the key is missing or holds another type.
  std::optional<bool> boolean(std::string_view key) const;
  std::optional<double> number(std::string_view key) const;
  std::optional<std::string> string(std::string_view key) const;
  std::optional<std::vector<std::string>> stringList(std::string_view key) const;

  bool boolean(std::string_view key, bool fallback) const { return boolean(key).value_or(fallback); }
  double number(std::string_view key, double fallback) const { return number(key).value_or(fallback); }
  std::string string(std::string_view key, std::string fallback) const { return string(key).value_or(std::move(fallback)); }

  // Writes value under key; a null value removes the key. Throws
  // std::filesystem::filesystem_error when the file cannot be written.
  void set(std::string_view key, nlohmann::json value);
  void remove(std::string_view key) { set(key, nullptr); }

  // Replaces the value under key with change(current) while holding the
  // writers' lock, so concurrent updates of one key all take effect.
  void update(std::string_view key, const std::function<nlohmann::json(nlohmann::json current)>& change);

 private:
  std::filesystem::path file_;
};

}  // namespace quillmere
