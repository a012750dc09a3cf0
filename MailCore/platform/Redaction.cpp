#include "platform/Redaction.h"

#include <algorithm>
#include <optional>

#include <nlohmann/json.hpp>

#include "base/ASCII.h"
#include "base/PercentCoding.h"
#include "platform/SecretRuns.h"

namespace quillmere {
namespace {

bool isUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

// The form as a JSON string's inside with everything beyond ASCII escaped,
// as many servers write their replies; absent when it is not UTF-8.
std::optional<std::string> jsonEscaped(std::string_view form) {
  try {
    const std::string quoted = nlohmann::json(std::string(form)).dump(-1, ' ', /*ensure_ascii=*/true);
    return quoted.substr(1, quoted.size() - 2);
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

}  // namespace

void Redaction::add(std::string_view form) {
  if (form.size() < SecretRuns::kLength) return;
  std::vector<std::string> added = {std::string(form), percentEncoded(form, isUnreserved)};
  if (auto escaped = jsonEscaped(form)) added.push_back(std::move(*escaped));
  for (auto& each : added) {
    if (std::find(forms_.begin(), forms_.end(), each) != forms_.end()) continue;
    const std::string folded = asciiLowercased(each);
    for (size_t at = 0; at + SecretRuns::kLength <= folded.size(); ++at) runs_.insert(SecretRuns::at(folded, at));
    forms_.push_back(std::move(each));
  }
  // Longer forms first, so that a shorter one cannot break them up before
  // they are found.
  std::stable_sort(forms_.begin(), forms_.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
}

std::string Redaction::echoRedacted(const std::string& text) const {
  if (runs_.empty()) return text;
  return SecretRuns::redacted(text, asciiLowercased(text), [&](uint32_t run) { return runs_.contains(run); });
}

std::string Redaction::wholeRedacted(std::string text) const {
  static constexpr std::string_view kMark = "<redacted>";
  for (const auto& form : forms_) {
    for (size_t at = text.find(form); at != std::string::npos; at = text.find(form, at + kMark.size())) {
      text.replace(at, form.size(), kMark);
    }
  }
  return text;
}

}  // namespace quillmere
