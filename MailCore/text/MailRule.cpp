#include "text/MailRule.h"

#include "base/Unicode.h"
#include "model/JSON.h"

namespace quillmere {
namespace {

std::string_view trimmedBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool isActive(const MailRule::Condition& condition) { return !trimmedBlanks(condition.value).empty(); }

std::vector<std::string> textsOf(MailRule::Field field, const MailRule::Mail& mail) {
  std::vector<std::string> texts;
  switch (field) {
    case MailRule::Field::from:
      texts = {mail.from.email, mail.from.name};
      break;
    case MailRule::Field::to:
      for (const auto& recipient : mail.to) {
        texts.push_back(recipient.email);
        texts.push_back(recipient.name);
      }
      break;
    case MailRule::Field::subject:
      texts = {mail.subject};
      break;
    case MailRule::Field::text:
      texts = {mail.subject, mail.snippet};
      break;
  }
  for (auto& text : texts) text = Unicode::lowercased(text);
  return texts;
}

bool holds(const MailRule::Condition& condition, const MailRule::Mail& mail) {
  auto needle = Unicode::lowercased(trimmedBlanks(condition.value));
  auto texts = textsOf(condition.field, mail);
  auto any = [&](auto test) {
    for (const auto& text : texts) {
      if (test(text)) return true;
    }
    return false;
  };
  switch (condition.match) {
    case MailRule::Match::contains:
      return any([&](const std::string& text) { return text.find(needle) != std::string::npos; });
    case MailRule::Match::doesNotContain:
      return !any([&](const std::string& text) { return text.find(needle) != std::string::npos; });
    case MailRule::Match::isExactly:
      return any([&](const std::string& text) { return text == needle; });
    case MailRule::Match::endsWith:
      return any([&](const std::string& text) { return text.ends_with(needle); });
  }
  return false;
}

}  // namespace

MailRule::Condition MailRule::Condition::make(Field field, Match match, std::string value) {
  return Condition{UUID::random(), field, match, std::move(value)};
}

MailRule MailRule::make(std::string name, std::vector<Condition> conditions, std::vector<Action> actions) {
  MailRule rule;
  rule.id = UUID::random();
  rule.name = std::move(name);
  rule.conditions = std::move(conditions);
  rule.actions = std::move(actions);
  return rule;
}

bool MailRule::matches(const Mail& mail) const {
  if (!isEnabled || actions.empty()) return false;
  if (accountID && *accountID != mail.accountID) return false;
  bool anyActive = false;
  for (const auto& condition : conditions) {
    if (!isActive(condition)) continue;
    anyActive = true;
    bool result = holds(condition, mail);
    if (matchesAll && !result) return false;
    if (!matchesAll && result) return true;
  }
  return anyActive && matchesAll;
}

std::string MailRule::summary() const {
  std::string conditionText;
  for (const auto& condition : conditions) {
    if (condition.value.empty()) continue;
    if (!conditionText.empty()) conditionText += matchesAll ? " and " : " or ";
    conditionText += std::string(title(condition.field)) + " " + std::string(title(condition.match)) + " \u201C" +
                     Unicode::repaired(condition.value) + "\u201D";
  }
  std::string actionText;
  for (auto action : actions) {
    if (!actionText.empty()) actionText += ", ";
    if (action == Action::moveToFolder && !folderPath.empty()) {
      actionText += "Move to " + Unicode::repaired(folderPath);
    } else {
      actionText += title(action);
    }
  }
  if (conditionText.empty()) return actionText;
  return conditionText + " \u2192 " + actionText;
}

std::string_view rawValue(MailRule::Field field) {
  switch (field) {
    case MailRule::Field::from: return "from";
    case MailRule::Field::to: return "to";
    case MailRule::Field::subject: return "subject";
    case MailRule::Field::text: return "text";
  }
  return "from";
}

std::string_view rawValue(MailRule::Match match) {
  switch (match) {
    case MailRule::Match::contains: return "contains";
    case MailRule::Match::doesNotContain: return "doesNotContain";
    case MailRule::Match::isExactly: return "isExactly";
    case MailRule::Match::endsWith: return "endsWith";
  }
  return "contains";
}

std::string_view rawValue(MailRule::Action action) {
  switch (action) {
    case MailRule::Action::archive: return "archive";
    case MailRule::Action::markRead: return "markRead";
    case MailRule::Action::star: return "star";
    case MailRule::Action::pin: return "pin";
    case MailRule::Action::moveToFolder: return "moveToFolder";
    case MailRule::Action::junk: return "junk";
    case MailRule::Action::trash: return "trash";
  }
  return "archive";
}

std::string_view title(MailRule::Field field) {
  switch (field) {
    case MailRule::Field::from: return "From";
    case MailRule::Field::to: return "To";
    case MailRule::Field::subject: return "Subject";
    case MailRule::Field::text: return "Subject or preview";
  }
  return "From";
}

std::string_view title(MailRule::Match match) {
  switch (match) {
    case MailRule::Match::contains: return "contains";
    case MailRule::Match::doesNotContain: return "doesn't contain";
    case MailRule::Match::isExactly: return "is";
    case MailRule::Match::endsWith: return "ends with";
  }
  return "contains";
}

std::string_view title(MailRule::Action action) {
  switch (action) {
    case MailRule::Action::archive: return "Archive";
    case MailRule::Action::markRead: return "Mark as read";
    case MailRule::Action::star: return "Star";
    case MailRule::Action::pin: return "Pin";
    case MailRule::Action::moveToFolder: return "Move to folder";
    case MailRule::Action::junk: return "Move to Junk";
    case MailRule::Action::trash: return "Move to Trash";
  }
  return "Archive";
}

void to_json(JSON& json, const MailRule::Condition& condition) {
  json = JSON{{"id", condition.id}, {"field", condition.field}, {"match", condition.match}, {"value", condition.value}};
}

void from_json(const JSON& json, MailRule::Condition& condition) {
  condition.id = requiredField<UUID>(json, "id");
  condition.field = requiredField<MailRule::Field>(json, "field");
  condition.match = requiredField<MailRule::Match>(json, "match");
  condition.value = requiredField<std::string>(json, "value");
}

void to_json(JSON& json, const MailRule& rule) {
  json = JSON{{"id", rule.id},
              {"name", rule.name},
              {"isEnabled", rule.isEnabled},
              {"matchesAll", rule.matchesAll},
              {"conditions", rule.conditions},
              {"actions", rule.actions},
              {"folderPath", rule.folderPath}};
  setOptional(json, "accountID", rule.accountID);
}

void from_json(const JSON& json, MailRule& rule) {
  rule.id = requiredField<UUID>(json, "id");
  rule.name = requiredField<std::string>(json, "name");
  rule.isEnabled = requiredField<bool>(json, "isEnabled");
  rule.matchesAll = requiredField<bool>(json, "matchesAll");
  rule.conditions = requiredField<std::vector<MailRule::Condition>>(json, "conditions");
  rule.actions = requiredField<std::vector<MailRule::Action>>(json, "actions");
  rule.folderPath = requiredField<std::string>(json, "folderPath");
  rule.accountID = optionalField<std::string>(json, "accountID");
}

}  // namespace quillmere
