#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::AIWriterRules {

// The composer's AI writer: its fixed requests and the pure rules over the
// texts it sends and receives. Stateless; any thread.

// A chip under an empty body. Reply starters write at once with `intent`
// (empty: a reply without instruction); new-message starters put `intent`,
// trailing space included, into the instruction field.
struct Starter {
  std::string title;
  std::string intent;
  std::string symbol;  // empty: none
};
const std::vector<Starter>& replyStarters();
const std::vector<Starter>& newMailStarters();

// A fixed change of the body's text, as the change menu offers it.
struct ChangeOption {
  std::string title;
  std::string symbol;
  std::string status;
  std::string instruction;
};
const std::vector<ChangeOption>& changeOptions();
extern const char* const kPolishInstruction;
extern const char* const kPolishStatus;
// The status of a change asked for in the field's own words.
extern const char* const kChangeStatus;

// The instruction field's placeholder.
std::string placeholder(std::string_view body, bool isReply);

// What the Write or Change button (and Return in the field) does.
enum class Submit { nothing, write, change };
Submit submitRoute(std::string_view intent, std::string_view body, bool isReply);
// The field's button: "Write", "Change", or "" when the instruction is empty.
std::string actionTitle(std::string_view intent, std::string_view body);

// The person a new message is written to: the first address of `to`, by
// name when it has one; empty without an address.
std::string recipient(const std::string& to);
std::string composeStatus(const std::string& recipient);
std::string replyStatus(const std::string& intent);

// The text a change sends: the body trimmed, without the trimmed signature
// when it ends with it.
std::string textToChange(std::string_view body, std::string_view signature);

// What one streamed element (the whole text so far) does to the draft:
// a subject taken from a leading "Subject:" line (only when `allowsSubject`
// and once the line has ended), and a body of the text with the blanks at
// line ends removed and the signature appended. Absent fields are left
// alone; an element whose text is empty changes no body.
struct Applied {
  std::optional<std::string> subject;
  std::optional<std::string> body;
};
Applied apply(std::string_view element, bool allowsSubject, std::string_view signature);

}  // namespace quillmere::AIWriterRules
