#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Account.h"
#include "model/Date.h"
#include "model/MessageDetail.h"
#include "models/app/OpenPanes.h"
#include "store/FollowUp.h"
#include "text/Calendar.h"

namespace quillmere {

class AppModel;

// What the reader pane decides from the application model's state and the
// open conversation's messages, as plain functions so they are tested
// without a window. Messages are oldest first, as AppModel::messages().
namespace ReaderTexts {

// What fills the reader pane, the first that applies.
enum class Content { bulk, composer, conversation, triageDone, today, empty };
std::string_view rawValue(Content content);

// The inline reply, the full composer and the conversation's assistant
// panel, as the window's layout decides them too.
using OpenPanes::hasInlineReply;
using OpenPanes::presentsThreadAssistant;
using OpenPanes::showsFullComposer;
// Several selected conversations, a full composer, the open conversation,
// the end of triage, Today (the inbox of all folders, an empty search and
// a non-empty list), else the empty pane.
Content content(const AppModel& model);

// Under the conversation: the docked reply, the triage bar or the reply bar.
enum class BottomBar { docked, triage, reply };
std::string_view rawValue(BottomBar bar);
BottomBar bottomBar(const AppModel& model);

// Each sender's name (its address when nameless) once, in order of first
// appearance: up to three joined by ", ", else the first two, " and ", and
// how many more, " others".
std::string participantsLine(const std::vector<MessageDetail>& messages);

// "3 messages" from two messages on; empty below.
std::string messageCountText(size_t count);

// The newest sender, drafts skipped, who is not one of the accounts'
// addresses; else the first To recipient of the last message; else (or
// when that one has neither name nor address) "sender".
std::string replyTargetName(const std::vector<MessageDetail>& messages, const std::vector<Account>& accounts);

// The text of the message a reader would translate: the last message's
// body (its text, else the plain text of its HTML) without lines starting
// ">", at most 8000 characters; empty without messages.
inline constexpr size_t kTranslationCharacters = 8000;
std::string translationText(const std::vector<MessageDetail>& messages);

// A code in the last message once its body is loaded, with that message's
// date.
struct FoundCode {
  std::string code;
  Date sent;
  bool operator==(const FoundCode&) const = default;
};
std::optional<FoundCode> signInCode(const std::vector<MessageDetail>& messages);

// The number of the empty pane: the inbox's unread count for the inbox of
// all folders, else the unread conversations of the list.
int emptyUnreadCount(const AppModel& model);
// "Nothing to read here" for an empty list, else "No conversation selected".
std::string emptyTitle(bool listIsEmpty);
// "3 unread in Inbox", or "You're all caught up." at 0; the place is the
// shown folder's name, else the mailbox title.
std::string unreadLine(int unreadCount, std::string_view place);

// A follow-up reminder is due from its moment on, that moment included.
bool isDue(const FollowUp& followUp, Date now);
std::string followUpText(const FollowUp& followUp, Date now, const Calendar& calendar);
std::string_view followUpSymbol(const FollowUp& followUp, Date now);

}  // namespace ReaderTexts

}  // namespace quillmere
