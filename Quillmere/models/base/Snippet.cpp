/*
 * Fills a snippet's placeholders and keeps the user's list of snippets in the settings. filled()
 * settles the recipient's name first, then runs one replacement pass per placeholder over a copy
 * of the text, so the snippet itself stays as it was. loadAll() falls back to the built-ins, while
 * saveAll() hands the whole list to the background writer; both go through the JSON functions at
 * the end.
 */
#include "models/base/Snippet.h"

#include "model/JSON.h"
#include "models/base/AppLog.h"
#include "platform/Settings.h"
#include "platform/SettingsWriter.h"
#include "text/DateFormatter.h"

namespace quillmere {

namespace {

constexpr const char* kSettingsKey = "snippets";

// The first piece of name split at spaces, empty pieces dropped; name itself
// when there is none.
std::string firstWord(const std::string& name) {
  // For "  Ann  Lee" the start is 2 and the end 5, which gives "Ann".
  size_t start = name.find_first_not_of(' ');
  if (start == std::string::npos) return name;
  size_t end = name.find(' ', start);
  return name.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string recipientName(const std::optional<Address>& recipient) {
  if (!recipient) return "";
  if (!recipient->name.empty()) return recipient->name;
  size_t start = 0;
  const std::string& email = recipient->email;
  while (start <= email.size()) {
    size_t end = email.find('@', start);
    if (end == std::string::npos) end = email.size();
    if (end > start) return email.substr(start, end - start);
    start = end + 1;
  }
  return "";
}

void replaceAll(std::string& text, const std::string& placeholder, const std::string& value) {
  // The search goes on behind the inserted value, so a value that contains its own placeholder is
  // not expanded again and the loop ends.
  for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + value.size()))
    text.replace(at, placeholder.size(), value);
}

}  // namespace

std::string Snippet::filled(const std::optional<Address>& recipient, const std::string& senderName, Date today,
                            const Calendar& calendar) const {
  std::string name = recipientName(recipient);
  std::string firstName = firstWord(name);
  std::string result = text;
  replaceAll(result, "{first_name}", firstName.empty() ? "there" : firstName);
  replaceAll(result, "{name}", name.empty() ? "there" : name);
  replaceAll(result, "{my_name}", senderName);
  replaceAll(result, "{my_first_name}", firstWord(senderName));
  // The formatter is made only when a date is wanted. The check looks at the result, not at the
  // original text, so a "{date}" that came in with a name is replaced too.
  if (result.find("{date}") != std::string::npos) {
    DateFormatter longDate(calendar, DateFormatter::Style::longStyle, DateFormatter::Style::none);
    replaceAll(result, "{date}", longDate.string(today));
  }
  return result;
}

std::vector<Snippet> Snippet::builtIns() {
  return {
      Snippet{UUID::random(), "Thanks", "Hi {first_name},\n\nThanks for getting back to me. "},
      Snippet{UUID::random(), "Follow up",
              "Hi {first_name},\n\nJust checking in on this. Let me know if you need anything from me.\n\n"
              "Thanks,\n{my_first_name}"},
  };
}

std::vector<Snippet> Snippet::loadAll(const Settings& settings) {
  JSON stored = settings.value(kSettingsKey);
  if (stored.is_array()) {
    try {
      // One entry that fails to decode throws away the whole list, not just that entry.
      return decodeValue<std::vector<Snippet>>(stored);
    } catch (const std::exception& error) {
      // The stored list stays until the next save replaces it.
      appLog().error("Couldn't read the stored snippets: %s", error.what());
    }
  }
  return builtIns();
}

void Snippet::saveAll(const Settings& settings, const std::vector<Snippet>& snippets) {
  SettingsWriter::shared().set(settings.file(), kSettingsKey, JSON(snippets),
                               [](const std::string&, const std::string& message) {
                                 appLog().error("Quillmere: couldn't save the snippets: %s", message.c_str());
                               });
}

void to_json(JSON& json, const Snippet& snippet) {
  // Only these three keys are written, so an extra key in a loaded entry is gone after the next
  // save.
  json = JSON{{"id", snippet.id}, {"name", snippet.name}, {"text", snippet.text}};
}

void from_json(const JSON& json, Snippet& snippet) {
  snippet.id = requiredField<UUID>(json, "id");
  snippet.name = requiredField<std::string>(json, "name");
  snippet.text = requiredField<std::string>(json, "text");
}

}  // namespace quillmere
