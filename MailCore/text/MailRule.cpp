/*
 * Decides which inbox rules apply to a message, words a rule for display and converts rules to and
 * from JSON. A RuleMatcher first reduces the rules to lower-cased tests, then runs them against a
 * cache of lower-cased texts made for each message. Matching a single rule takes the same path, so
 * both ways agree. The raw words are the stored form of the enums and the titles are the wording
 * for people, so the two sets are kept apart.
 */
#include "text/MailRule.h"

#include <algorithm>

#include "base/Unicode.h"
#include "model/JSON.h"

namespace quillmere {
namespace {

// The result is a view into the argument, which must outlive it. Only the ends are cut: "\t a b "
// gives "a b", and text of blanks alone gives an empty view.
std::string_view trimmedBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A message's texts lower-cased on first use, each once.
class LoweredMail {
 public:
  // Keeps a reference, so the message must outlive this object and stay unchanged once a text has
  // been cached.
  explicit LoweredMail(const MailRule::Mail& mail) : mail_(mail) {}

  // The texts a field looks at, lower-cased.
  const std::vector<std::string>& texts(MailRule::Field field) {
    // The enum's number is the index and the array is sized from EnumCases, so a new Field must
    // also be listed there or this reads past the end.
    auto& slot = texts_[static_cast<size_t>(field)];
    // The optional marks "already built" apart from "empty", so a message without recipients isn't
    // worked out again.
    if (slot) return *slot;
    std::vector<std::string> texts;
    switch (field) {
      case MailRule::Field::from:
        // Address and name stay separate texts, so "is" can equal either one whole and no match
        // can run from one into the other.
        texts = {Unicode::lowercased(mail_.from.email), Unicode::lowercased(mail_.from.name)};
        break;
      case MailRule::Field::to:
        for (const auto& recipient : mail_.to) {
          texts.push_back(Unicode::lowercased(recipient.email));
          texts.push_back(Unicode::lowercased(recipient.name));
        }
        break;
      case MailRule::Field::subject:
        texts = {subject()};
        break;
      case MailRule::Field::text:
        // The subject comes from the same cache as the subject field, so rules on both fields
        // lower-case it once.
        texts = {subject(), Unicode::lowercased(mail_.snippet)};
        break;
    }
    // The array never grows, so the returned reference stays good for as long as this object
    // lives.
    return slot.emplace(std::move(texts));
  }

 private:
  const std::string& subject() {
    if (!subject_) subject_ = Unicode::lowercased(mail_.subject);
    return *subject_;
  }

  const MailRule::Mail& mail_;
  std::optional<std::string> subject_;
  std::array<std::optional<std::vector<std::string>>, EnumCases<MailRule::Field>::all.size()> texts_;
};

// Compares bytes, so needle and texts must both be lower-cased already. With no texts, as for a
// message without recipients, doesNotContain holds and the other three fail.
bool holds(MailRule::Match match, const std::string& needle, const std::vector<std::string>& texts) {
  auto any = [&](auto test) { return std::any_of(texts.begin(), texts.end(), test); };
  switch (match) {
    case MailRule::Match::contains:
      return any([&](const std::string& text) { return text.find(needle) != std::string::npos; });
    case MailRule::Match::doesNotContain:
      // Negates the whole search: no text may contain the needle, so one recipient who has it is
      // enough to fail.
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

// Builds a matcher for this one rule on each call; for many messages, keep one RuleMatcher
// instead.
bool MailRule::matches(const Mail& mail) const { return !RuleMatcher({*this}).matching(mail).empty(); }

RuleMatcher::RuleMatcher(const std::vector<MailRule>& rules) {
  // The index is stored with each compiled rule because skipped rules leave gaps: with rule 1
  // disabled, the others still report 0 and 2.
  for (size_t i = 0; i < rules.size(); ++i) {
    const auto& rule = rules[i];
    if (!rule.isEnabled || rule.actions.empty()) continue;
    Compiled compiled{i, rule.accountID, rule.matchesAll, {}};
    for (const auto& condition : rule.conditions) {
      auto value = trimmedBlanks(condition.value);
      // A blank condition is ignored.
      if (value.empty()) continue;
      compiled.tests.push_back({condition.field, condition.match, Unicode::lowercased(value)});
    }
    // Without an active condition nothing matches.
    if (!compiled.tests.empty()) rules_.push_back(std::move(compiled));
  }
}

std::vector<size_t> RuleMatcher::matching(const MailRule::Mail& mail) const {
  std::vector<size_t> positions;
  // The cache is local to the call, so concurrent calls on one matcher share only the compiled
  // rules, which they don't change.
  LoweredMail lowered(mail);
  for (const auto& rule : rules_) {
    // Account ids compare exactly, case included, and before any text is lower-cased.
    if (rule.accountID && *rule.accountID != mail.accountID) continue;
    // The first test that disagrees with this starting value settles the rule. With matchesAll,
    // one failed test turns true into false; without it, one passed test turns false into true.
    bool result = rule.matchesAll;
    for (const auto& test : rule.tests) {
      if (holds(test.match, test.needle, lowered.texts(test.field)) != rule.matchesAll) {
        result = !rule.matchesAll;
        break;
      }
    }
    if (result) positions.push_back(rule.position);
  }
  return positions;
}

std::string MailRule::summary() const {
  std::string conditionText;
  for (const auto& condition : conditions) {
    // Only an empty value is left out here, while matching also ignores blanks, so a value of
    // three spaces is still shown.
    if (condition.value.empty()) continue;
    if (!conditionText.empty()) conditionText += matchesAll ? " and " : " or ";
    conditionText += std::string(title(condition.field)) + " " + std::string(title(condition.match)) + " \u201C" +
                     Unicode::repaired(condition.value) + "\u201D";
  }
  std::string actionText;
  for (auto action : actions) {
    if (!actionText.empty()) actionText += ", ";
    // Without a folder path the action falls back to its general title, "Move to folder".
    if (action == Action::moveToFolder && !folderPath.empty()) {
      actionText += "Move to " + Unicode::repaired(folderPath);
    } else {
      actionText += title(action);
    }
  }
  if (conditionText.empty()) return actionText;
  return conditionText + " \u2192 " + actionText;
}

// These words are written into stored rules, so changing one makes payloads that use it
// unreadable. The return after the switch serves a value outside the enum.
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

// Titles can be reworded without touching stored rules, since JSON uses rawValue().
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

// A missing or unreadable key throws, and the members assigned before it keep their new values, so
// a half-read condition must be discarded.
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

// Keys not asked for here are ignored, so a payload with extra ones still loads.
void from_json(const JSON& json, MailRule& rule) {
  rule.id = requiredField<UUID>(json, "id");
  rule.name = requiredField<std::string>(json, "name");
  rule.isEnabled = requiredField<bool>(json, "isEnabled");
  rule.matchesAll = requiredField<bool>(json, "matchesAll");
  rule.conditions = requiredField<std::vector<MailRule::Condition>>(json, "conditions");
  rule.actions = requiredField<std::vector<MailRule::Action>>(json, "actions");
  rule.folderPath = requiredField<std::string>(json, "folderPath");
  // The one key that may be absent or null.
  rule.accountID = optionalField<std::string>(json, "accountID");
}

}  // namespace quillmere
