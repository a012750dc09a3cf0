#pragma once

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Address.h"
#include "model/RawValue.h"
#include "model/UUID.h"

namespace quillmere {

// One user-defined inbox rule: conditions on a message's sender, recipients,
// subject and preview, and the actions to take when they hold. A plain value
// identified by id, with member-wise equality; matches() and summary() read
// only the value and may run on any thread.
struct MailRule {
  enum class Field { from, to, subject, text };
  enum class Match { contains, doesNotContain, isExactly, endsWith };
  enum class Action { archive, markRead, star, pin, moveToFolder, junk, trash };

  struct Condition {
    UUID id;
    Field field = Field::from;
    Match match = Match::contains;
    std::string value;  // as typed

    // A new condition with a fresh id.
    static Condition make(Field field, Match match, std::string value);

    bool operator==(const Condition&) const = default;
  };

  // The facts of one message that rules look at.
  struct Mail {
    std::string accountID;
    Address from;
    std::vector<Address> to;
    std::string subject;
    std::string snippet;  // the message's preview text
  };

  UUID id;
  std::string name;
  bool isEnabled = true;   // a disabled rule never matches
  bool matchesAll = true;  // every condition must hold; false: one is enough
  std::vector<Condition> conditions;
  std::vector<Action> actions;
  std::string folderPath;  // used by the move-to-folder action
  std::optional<std::string> accountID;  // when present, only mail of this account

  // A new enabled rule that needs all its conditions, with a fresh id, no
  // folder path and no account.
  static MailRule make(std::string name, std::vector<Condition> conditions, std::vector<Action> actions);

  // Whether the rule applies to the message. Conditions whose value is blank
  // (spaces and tabs only) are ignored; a rule without actions or without
  // any other condition never matches. Texts compare ignoring case.
  bool matches(const Mail& mail) const;

  // One line for the rules list: the conditions with a value, as
  // Field match “value”, joined by " and " or " or ", then " → " and the
  // actions joined by ", "; only the actions when no condition is shown.
  std::string summary() const;

  bool operator==(const MailRule&) const = default;
};

// Rules tested against many messages, with what matches() gives rule by
// rule: each condition's value is trimmed and lower-cased once, and each
// message's texts once for all the rules that look at them. Copies what it
// needs of the rules; any thread.
class RuleMatcher {
 public:
  explicit RuleMatcher(const std::vector<MailRule>& rules);

  // The positions of the rules that apply to the message, in order.
  std::vector<size_t> matching(const MailRule::Mail& mail) const;

 private:
  struct Test {
    MailRule::Field field;
    MailRule::Match match;
    std::string needle;  // trimmed, lower-cased
  };
  struct Compiled {
    size_t position;
    std::optional<std::string> accountID;
    bool matchesAll;
    std::vector<Test> tests;  // the active conditions only
  };
  std::vector<Compiled> rules_;  // those that can match at all
};

template <>
struct EnumCases<MailRule::Field> {
  static constexpr std::array all = {MailRule::Field::from, MailRule::Field::to, MailRule::Field::subject,
                                     MailRule::Field::text};
};
template <>
struct EnumCases<MailRule::Match> {
  static constexpr std::array all = {MailRule::Match::contains, MailRule::Match::doesNotContain,
                                     MailRule::Match::isExactly, MailRule::Match::endsWith};
};
template <>
struct EnumCases<MailRule::Action> {
  static constexpr std::array all = {MailRule::Action::archive, MailRule::Action::markRead, MailRule::Action::star,
                                     MailRule::Action::pin, MailRule::Action::moveToFolder, MailRule::Action::junk,
                                     MailRule::Action::trash};
};

std::string_view rawValue(MailRule::Field field);
std::string_view rawValue(MailRule::Match match);
std::string_view rawValue(MailRule::Action action);

// The names the rule editor shows.
std::string_view title(MailRule::Field field);
std::string_view title(MailRule::Match match);
std::string_view title(MailRule::Action action);

// JSON form (the rule payload the store keeps): "id" (upper-case UUID text),
// "name", "isEnabled", "matchesAll", "conditions" (objects with "id",
// "field", "match", "value"), "actions" (raw values), "folderPath" all
// required; "accountID" written only when present. An unknown raw value or a
// missing key makes the payload unreadable (DecodingError).
void to_json(nlohmann::json& json, const MailRule::Condition& condition);
void from_json(const nlohmann::json& json, MailRule::Condition& condition);
void to_json(nlohmann::json& json, const MailRule& rule);
void from_json(const nlohmann::json& json, MailRule& rule);

}  // namespace quillmere
