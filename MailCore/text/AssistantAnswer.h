#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Date.h"
#include "model/RawValue.h"
#include "model/ThreadSummary.h"

namespace quillmere {

// The mail assistant's reply, read from the model's text. The reply format:
// one "SUMMARY: " line, then one line per conversation worth mentioning,
// "<number> | <tag> | <note>", where the number is the conversation's place
// (from 1) in the list the model was given. The parser also takes bullets,
// brackets, dashes and colons, free tag words, numbers out of range or
// repeated, and plain prose that cites sources as "[n]".
struct AssistantAnswer {
  // Why a conversation is mentioned. Raw values are the tag words of the
  // format.
  enum class Tag { urgent, reply, read, fyi, promo };

  // One conversation the answer names. Built only by parse().
  struct Item {
    int number = 0;  // 1-based place of thread in the sources
    ThreadSummary thread;
    Tag tag = Tag::fyi;
    std::string note;                 // may be empty
    std::optional<std::string> code;  // the live sign-in code at parse time

    std::string id() const { return thread.id(); }
    bool operator==(const Item&) const = default;
  };

  // A sign-in code is live for this many seconds after the latest message of
  // its conversation, stale from then on.
  static constexpr double codeLifetime = 1200;

  std::string summary;  // lines joined by "\n", trimmed; may be empty
  std::vector<Item> items;
  bool isStructured = false;  // the reply showed the format or cited sources

  // The answer in text, read against sources (numbered from 1 in order) at
  // the time now. Never fails: any text, invalid UTF-8 included, gives an
  // answer. Pure; any thread.
  static AssistantAnswer parse(std::string_view text, const std::vector<ThreadSummary>& sources, Date now);

  // The sign-in code in the thread's subject or snippet while it is live at
  // now; absent when stale or when there is none.
  static std::optional<std::string> liveCode(const ThreadSummary& thread, Date now);
  // True when the thread's subject or snippet holds a code that is stale at now.
  static bool hasStaleCode(const ThreadSummary& thread, Date now);

  // The tag for a free word a model wrote ("Reply (soon)", "FYI/receipt",
  // "Worth reading"); absent for a word outside the known ones.
  static std::optional<Tag> looseTag(std::string_view word);

  // Items by group, each in the order of items: urgent and reply; read; fyi
  // and promo.
  std::vector<Item> needsYou() const;
  std::vector<Item> worthReading() const;
  std::vector<Item> updates() const;

  bool operator==(const AssistantAnswer&) const = default;
};

template <>
struct EnumCases<AssistantAnswer::Tag> {
  static constexpr std::array all = {AssistantAnswer::Tag::urgent, AssistantAnswer::Tag::reply, AssistantAnswer::Tag::read,
                                     AssistantAnswer::Tag::fyi, AssistantAnswer::Tag::promo};
};

constexpr std::string_view rawValue(AssistantAnswer::Tag tag) {
  switch (tag) {
    case AssistantAnswer::Tag::urgent: return "urgent";
    case AssistantAnswer::Tag::reply: return "reply";
    case AssistantAnswer::Tag::read: return "read";
    case AssistantAnswer::Tag::fyi: return "fyi";
    case AssistantAnswer::Tag::promo: return "promo";
  }
  return "fyi";
}

// The tag's name as the interface shows it ("FYI", "Newsletter").
constexpr std::string_view title(AssistantAnswer::Tag tag) {
  switch (tag) {
    case AssistantAnswer::Tag::urgent: return "Urgent";
    case AssistantAnswer::Tag::reply: return "Reply";
    case AssistantAnswer::Tag::read: return "Read";
    case AssistantAnswer::Tag::fyi: return "FYI";
    case AssistantAnswer::Tag::promo: return "Newsletter";
  }
  return "FYI";
}

}  // namespace quillmere
