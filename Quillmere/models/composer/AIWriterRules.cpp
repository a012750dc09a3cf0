/*
 * Decides from plain strings what the writer offers and how generated text becomes a draft,
 * keeping nothing but fixed tables. submitRoute(), placeholder() and actionTitle() choose by
 * whether the body or the instruction is blank, so they need to agree on what blank means.
 * textToChange() and apply() are a pair: the first takes the signature off before the text is sent
 * to be changed, the second tidies each streamed element and puts the signature back.
 */
#include "models/composer/AIWriterRules.h"

#include <unicode/locid.h>

#include "base/ASCII.h"
#include "base/ICUText.h"
#include "base/Unicode.h"
#include "model/Address.h"

namespace quillmere::AIWriterRules {

namespace {

// Lower case, but matched without regard to ASCII case, so "SUBJECT:" counts too.
constexpr std::string_view kSubjectPrefix = "subject:";

// The length of the line break at `at` (a line feed, carriage return, both
// together, vertical tab, form feed, NEL or a line or paragraph separator),
// or 0 when none starts there.
size_t lineBreakAt(std::string_view text, size_t at) {
  const unsigned char c = static_cast<unsigned char>(text[at]);
  // A carriage return and line feed together count as one break of length 2; counted apart, they
  // would produce an extra blank line.
  if (c == '\r') return at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
  if (c == '\n' || c == '\v' || c == '\f') return 1;
  // The remaining breaks are multi-byte in UTF-8: C2 85 is NEL, E2 80 A8 and E2 80 A9 the line and
  // paragraph separators. The size checks keep a sequence cut off at the end from being read past
  // it.
  if (c == 0xC2 && at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0x85) return 2;
  if (c == 0xE2 && at + 2 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0x80) {
    const unsigned char last = static_cast<unsigned char>(text[at + 2]);
    if (last == 0xA8 || last == 0xA9) return 3;
  }
  return 0;
}

bool isTrimmedEmpty(std::string_view text) { return Unicode::trimmingWhiteSpace(text).empty(); }

std::string lowercased(const std::string& text) {
  icu::UnicodeString value = Unicode::fromUTF8(text);
  // The root locale keeps the result independent of the user's language; Turkish rules, for
  // instance, would turn "I" into a dotless letter.
  value.toLower(icu::Locale::getRoot());
  return Unicode::toUTF8(value);
}

// Every line without the spaces (U+0020 only) at its end, joined with "\n".
std::string withoutTrailingSpaces(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  size_t lineStart = 0;
  auto takeLine = [&](size_t end) {
    std::string_view line = text.substr(lineStart, end - lineStart);
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    result.append(line);
  };
  // Every kind of break becomes "\n": "Hi  \r\nBo " gives "Hi\nBo". Tabs at a line's end stay.
  for (size_t i = 0; i < text.size();) {
    if (size_t length = lineBreakAt(text, i)) {
      takeLine(i);
      result.push_back('\n');
      i += length;
      lineStart = i;
    } else {
      ++i;
    }
  }
  // The last line has no break after it, so the loop has not taken it.
  takeLine(text.size());
  return result;
}

}  // namespace

const std::vector<Starter>& replyStarters() {
  static const std::vector<Starter> starters = {
      {"Reply", "", "arrowshape.turn.up.left"},
      {"Say yes", "Say yes", ""},
      {"Decline politely", "Decline politely", ""},
      {"Ask for more time", "Ask for more time", ""},
      {"Ask a question", "Ask a clarifying question", ""},
  };
  return starters;
}

const std::vector<Starter>& newMailStarters() {
  static const std::vector<Starter> starters = [] {
    std::vector<Starter> list;
    // The phrases end in a space so that the user can type on directly; the title drops it, giving
    // "Follow up on…".
    for (const char* phrase : {"Follow up on ", "Ask for a meeting about ", "Say thank you for ", "Introduce myself and "})
      list.push_back({Unicode::trimmingSpaces(phrase) + "\u2026", phrase, ""});
    return list;
  }();
  return starters;
}

const std::vector<ChangeOption>& changeOptions() {
  static const std::vector<ChangeOption> options = {
      {"Shorter", "text.word.spacing", "Making it shorter\u2026",
       "Make it shorter and more direct. Keep every important point."},
      {"Longer", "text.append", "Adding a little detail\u2026",
       "Expand it a little with helpful detail, without inventing any facts."},
      {"More formal", "briefcase", "Making it more formal\u2026", "Make the tone more formal and professional."},
      {"Friendlier", "face.smiling", "Making it friendlier\u2026", "Make the tone warmer and more friendly."},
      {"Fix spelling and grammar", "textformat.abc", "Fixing spelling and grammar\u2026",
       "Only fix spelling, grammar and punctuation. Change nothing else."},
  };
  return options;
}

const char* const kPolishInstruction =
    "Polish it: fix any mistakes and make it clear and natural. Keep its length, tone and meaning.";
const char* const kPolishStatus = "Polishing your draft\u2026";
const char* const kChangeStatus = "Changing your draft\u2026";

std::string placeholder(std::string_view body, bool isReply) {
  if (!isTrimmedEmpty(body)) return "Describe your change";
  if (isReply) return "Describe your reply, like \u201Cyes, but next week\u201D";
  return "Describe your message";
}

// An instruction changes a body that has text and writes into a blank one. Without an instruction,
// only a reply with a blank body is written, since the conversation itself says what to answer.
Submit submitRoute(std::string_view intent, std::string_view body, bool isReply) {
  const bool hasBody = !isTrimmedEmpty(body);
  if (!Unicode::trimmingSpaces(intent).empty()) return hasBody ? Submit::change : Submit::write;
  if (hasBody) return Submit::nothing;
  return isReply ? Submit::write : Submit::nothing;
}

std::string actionTitle(std::string_view intent, std::string_view body) {
  // No title even for a blank reply, although submitRoute() would still write one.
  if (Unicode::trimmingSpaces(intent).empty()) return {};
  return isTrimmedEmpty(body) ? "Write" : "Change";
}

std::string recipient(const std::string& to) {
  auto addresses = Address::parseList(to);
  if (addresses.empty()) return {};
  // Only the first address is named, by its email when it has no name.
  return addresses.front().name.empty() ? addresses.front().email : addresses.front().name;
}

std::string composeStatus(const std::string& recipient) {
  if (recipient.empty()) return "Writing your email\u2026";
  return "Writing your email to " + recipient + "\u2026";
}

std::string replyStatus(const std::string& intent) {
  if (intent.empty()) return "Reading the conversation and writing a reply\u2026";
  // The instruction continues the sentence, hence the lower case: "Say yes" gives "Writing a reply
  // that will say yes…".
  return "Writing a reply that will " + lowercased(intent) + "\u2026";
}

std::string textToChange(std::string_view body, std::string_view signature) {
  std::string text = Unicode::trimmingWhiteSpace(body);
  const std::string trimmedSignature = Unicode::trimmingWhiteSpace(signature);
  // Both sides are trimmed first, so blank space around the signature does not prevent the match.
  // A signature the user has edited does not match and stays part of the text.
  if (!trimmedSignature.empty() && text.ends_with(trimmedSignature)) {
    text.resize(text.size() - trimmedSignature.size());
    text = Unicode::trimmingWhiteSpace(text);
  }
  return text;
}

// Works on the whole text so far, so each call starts afresh. With a subject allowed, "Sub" gives
// nothing yet, and "Subject: Lunch" still waits. "Subject: Lunch\n\nHi Ann,  \nBye" gives the
// subject "Lunch" and the body "Hi Ann,\nBye". "Sure" does not match the prefix and is body text
// at once.
Applied apply(std::string_view element, bool allowsSubject, std::string_view signature) {
  Applied applied;
  // Only the start is trimmed before looking for the subject line: the end
  // of a complete line is its line break, which trimming would remove.
  std::string text = Unicode::trimmingWhiteSpace(std::string(element) + "x");
  // The added "x" shielded the end from trimming; removing it leaves the line break that ends a
  // subject line in place.
  text.pop_back();
  // "Sub" may be the start of a subject line as well as of the message.
  if (allowsSubject && text.size() < kSubjectPrefix.size() && !text.empty() &&
      equalsIgnoringASCIICase(text, kSubjectPrefix.substr(0, text.size())))
    return applied;
  if (allowsSubject && text.size() >= kSubjectPrefix.size() &&
      equalsIgnoringASCIICase(std::string_view(text).substr(0, kSubjectPrefix.size()), kSubjectPrefix)) {
    size_t lineBreak = std::string::npos;
    for (size_t i = kSubjectPrefix.size(); i < text.size(); ++i)
      if (lineBreakAt(text, i)) {
        lineBreak = i;
        break;
      }
    // The subject line is still arriving: wait for its end.
    if (lineBreak == std::string::npos) return applied;
    applied.subject =
        Unicode::trimmingSpaces(std::string_view(text).substr(kSubjectPrefix.size(), lineBreak - kSubjectPrefix.size()));
    // The rest begins at the break itself; the trim below removes it and any blank lines before
    // the message.
    text = std::string(text.substr(lineBreak));
  }
  text = Unicode::trimmingWhiteSpace(text);
  std::string body = withoutTrailingSpaces(text);
  // No body is reported until there is text, so a subject alone does not replace the body with a
  // bare signature.
  if (body.empty()) return applied;
  if (!signature.empty()) {
    body += "\n\n";
    body += signature;
  }
  applied.body = std::move(body);
  return applied;
}

}  // namespace quillmere::AIWriterRules
