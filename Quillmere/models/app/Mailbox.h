#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "model/FolderRole.h"
#include "model/RawValue.h"
#include "store/ThreadQuery.h"

namespace quillmere {

// The built-in lists of the sidebar, in sidebar order. Stored and passed
// around by raw value ("inbox", "starred", ...).
enum class Mailbox { inbox, starred, snoozed, waiting, drafts, sent, archive, junk, trash };

constexpr std::string_view rawValue(Mailbox mailbox) {
  switch (mailbox) {
    case Mailbox::inbox: return "inbox";
    case Mailbox::starred: return "starred";
    case Mailbox::snoozed: return "snoozed";
    case Mailbox::waiting: return "waiting";
    case Mailbox::drafts: return "drafts";
    case Mailbox::sent: return "sent";
    case Mailbox::archive: return "archive";
    case Mailbox::junk: return "junk";
    case Mailbox::trash: return "trash";
  }
  return "inbox";
}

template <>
struct EnumCases<Mailbox> {
  static constexpr std::array all = {Mailbox::inbox,  Mailbox::starred, Mailbox::snoozed,
                                     Mailbox::waiting, Mailbox::drafts, Mailbox::sent,
                                     Mailbox::archive, Mailbox::junk,   Mailbox::trash};
};

// "Inbox", "Starred", ...
std::string_view title(Mailbox mailbox);
// The symbol's name in its filled form ("tray.fill"); the views map it to an icon.
std::string_view symbol(Mailbox mailbox);
// The symbol's plain form, shown while the mailbox is not selected ("tray").
std::string_view outlineSymbol(Mailbox mailbox);
// Whether the symbol is tinted with the star colour rather than the accent.
bool isStarTinted(Mailbox mailbox);
// What the list shows while no user folder is shown.
ThreadQuery::Scope scope(Mailbox mailbox);
// The folder role whose rows an action on a conversation touches while no
// user folder is shown: the inbox for the three lists that are no folder.
FolderRole actionRole(Mailbox mailbox);

// How the inbox is divided. Stored under "inboxSplit" by raw value.
enum class InboxSplit { people, updates, all };

constexpr std::string_view rawValue(InboxSplit split) {
  switch (split) {
    case InboxSplit::people: return "people";
    case InboxSplit::updates: return "updates";
    case InboxSplit::all: return "all";
  }
  return "people";
}

template <>
struct EnumCases<InboxSplit> {
  static constexpr std::array all = {InboxSplit::people, InboxSplit::updates, InboxSplit::all};
};

// "People", "Updates", "All".
std::string_view title(InboxSplit split);
// The category the inbox list is narrowed to; absent for all.
std::optional<MailCategory> category(InboxSplit split);

}  // namespace quillmere
