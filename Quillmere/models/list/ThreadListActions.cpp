/*
 * Carries out what the table and the pane's controls report, through commands and setters of the
 * application model. A key is first looked up as a command, then aimed at the multiple selection
 * or at the open conversation. No method here touches the table: the model's signals bring the
 * result back through the redraw in ThreadListModel.cpp. Without an application model they do
 * nothing.
 */
#include <optional>

#include "models/list/SearchHints.h"
#include "models/app/AppModel.h"
#include "models/commands/Commands.h"
#include "models/list/ThreadListModel.h"

namespace quillmere {

// ---- What the table reports ----

namespace {

// The list's single keys that give a command of the registry; "r" and "a"
// reply to the open conversation.
std::optional<CommandID> commandOfKey(const std::string& key) {
  if (key == "e") return CommandID::archive;
  if (key == "#") return CommandID::trash;
  if (key == "s") return CommandID::toggleStar;
  if (key == "u") return CommandID::toggleUnread;
  if (key == "r") return CommandID::reply;
  if (key == "a") return CommandID::replyAll;
  if (key == "f") return CommandID::forward;
  if (key == "c") return CommandID::compose;
  return std::nullopt;
}

}  // namespace

bool ThreadListModel::handleKey(const std::string& key) {
  if (!app_) return false;
  const auto command = commandOfKey(key);
  // One selected conversation still counts as single mode. With two or more, "j" has no command,
  // so the result is false and the table may act on the key itself.
  if (app_->selectedIDs().size() >= 2) {
    if (key == "\x1b") {
      app_->setSelectedIDs({});
      return true;
    }
    return command && Commands::runOnSelection(*app_, *command);
  }
  if (command) {
    // The key counts as handled even when no conversation is open and the command does nothing.
    Commands::run(*app_, CommandCall::plain(*command), app_->openThread());
  } else if (key == "j" || key == "k") {
    app_->moveSelection(key == "j" ? 1 : -1);
  } else if (key == "z") {
    app_->runToastAction();
  } else if (key == "/") {
    app_->requestSearchFocus();
  } else {
    return false;
  }
  return true;
}

void ThreadListModel::perform(const CommandCall& action, const ThreadSummary& thread) {
  if (app_) Commands::run(*app_, action, thread);
}

void ThreadListModel::archiveBundle(const std::vector<ThreadSummary>& threads) {
  if (!app_) return;
  std::set<std::string> ids;
  for (const auto& thread : threads) ids.insert(thread.id());
  // runOnSelection takes its conversations from the model, so the bundle replaces whatever was
  // selected; the set drops repeated ids.
  app_->setSelectedIDs(ids);
  Commands::runOnSelection(*app_, CommandID::archive);
}

// ---- The pane's controls ----

void ThreadListModel::selectSplit(const QString& split) {
  if (!app_) return;
  // A text that matches no case leaves the split as it is.
  for (InboxSplit candidate : EnumCases<InboxSplit>::all)
    if (split.toStdString() == rawValue(candidate)) app_->setInboxSplit(candidate);
}

void ThreadListModel::insertHint(const QString& hint) {
  if (!app_) return;
  const auto insertion = SearchHints::insert(app_->searchText(), hint.toStdString());
  app_->setSearchText(insertion.text);
  if (insertion.focusesField) app_->requestSearchFocus();
}

void ThreadListModel::clearSearch() {
  if (app_) app_->setSearchText("");
}

void ThreadListModel::clearFilters() {
  if (!app_) return;
  app_->setUnreadOnly(false);
  app_->setStarredOnly(false);
  app_->setAttachmentsOnly(false);
}

void ThreadListModel::checkForNewMail() {
  if (app_) Commands::run(*app_, CommandCall::plain(CommandID::checkMail), std::nullopt);
}

void ThreadListModel::runEmptyStateAction() {
  // Follows the empty state last drawn, so the button does what its title says even if the model
  // has changed since.
  switch (texts_.empty.action) {
    case ListEmptyState::Action::none: break;
    case ListEmptyState::Action::clearSearch: clearSearch(); break;
    case ListEmptyState::Action::clearFilters: clearFilters(); break;
  }
}

}  // namespace quillmere
