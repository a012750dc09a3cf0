/*
 * Maps each built-in mailbox and inbox split to its title, and to the symbols, query scope, folder
 * role or category that go with it. The functions are plain lookups with no shared state; only
 * scope() builds on another, asking actionRole() for the mailboxes that are folders. The texts
 * returned are views of string literals, so they stay valid for the whole run.
 */
#include "models/app/Mailbox.h"

namespace quillmere {

std::string_view title(Mailbox mailbox) {
  switch (mailbox) {
    case Mailbox::inbox: return "Inbox";
    case Mailbox::starred: return "Starred";
    case Mailbox::snoozed: return "Snoozed";
    case Mailbox::waiting: return "Waiting";
    case Mailbox::drafts: return "Drafts";
    case Mailbox::sent: return "Sent";
    case Mailbox::archive: return "Archive";
    case Mailbox::junk: return "Junk";
    case Mailbox::trash: return "Trash";
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer. The switch
  // has no default, so compilers can warn when a new mailbox lacks a case.
  return "Inbox";
}

std::string_view symbol(Mailbox mailbox) {
  switch (mailbox) {
    case Mailbox::inbox: return "tray.fill";
    case Mailbox::starred: return "star.fill";
    case Mailbox::snoozed: return "clock.fill";
    case Mailbox::waiting: return "hourglass.bottomhalf.filled";
    case Mailbox::drafts: return "doc.fill";
    case Mailbox::sent: return "paperplane.fill";
    case Mailbox::archive: return "archivebox.fill";
    case Mailbox::junk: return "xmark.bin.fill";
    case Mailbox::trash: return "trash.fill";
  }
  return "tray.fill";
}

// The plain name can't be had by cutting ".fill" off the filled one: waiting pairs "hourglass"
// with "hourglass.bottomhalf.filled". A new mailbox needs an entry in both functions.
std::string_view outlineSymbol(Mailbox mailbox) {
  switch (mailbox) {
    case Mailbox::inbox: return "tray";
    case Mailbox::starred: return "star";
    case Mailbox::snoozed: return "clock";
    case Mailbox::waiting: return "hourglass";
    case Mailbox::drafts: return "doc";
    case Mailbox::sent: return "paperplane";
    case Mailbox::archive: return "archivebox";
    case Mailbox::junk: return "xmark.bin";
    case Mailbox::trash: return "trash";
  }
  return "tray";
}

bool isStarTinted(Mailbox mailbox) { return mailbox == Mailbox::starred; }

ThreadQuery::Scope scope(Mailbox mailbox) {
  switch (mailbox) {
    case Mailbox::starred: return ThreadQuery::Scope::starred();
    case Mailbox::snoozed: return ThreadQuery::Scope::snoozed();
    case Mailbox::waiting: return ThreadQuery::Scope::waiting();
    // Sent, for one, goes through actionRole() to the scope of FolderRole::sent. A new mailbox
    // that is no folder needs its own case above; this default would otherwise list the folder its
    // actions touch.
    default: return ThreadQuery::Scope::role(actionRole(mailbox));
  }
}

FolderRole actionRole(Mailbox mailbox) {
  switch (mailbox) {
    case Mailbox::drafts: return FolderRole::drafts;
    case Mailbox::sent: return FolderRole::sent;
    case Mailbox::archive: return FolderRole::archive;
    case Mailbox::junk: return FolderRole::junk;
    case Mailbox::trash: return FolderRole::trash;
    case Mailbox::inbox:
    case Mailbox::starred:
    case Mailbox::snoozed:
    case Mailbox::waiting: return FolderRole::inbox;
  }
  return FolderRole::inbox;
}

std::string_view title(InboxSplit split) {
  switch (split) {
    case InboxSplit::people: return "People";
    case InboxSplit::updates: return "Updates";
    case InboxSplit::all: return "All";
  }
  return "People";
}

std::optional<MailCategory> category(InboxSplit split) {
  switch (split) {
    case InboxSplit::people: return MailCategory::people;
    case InboxSplit::updates: return MailCategory::updates;
    case InboxSplit::all: return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace quillmere
