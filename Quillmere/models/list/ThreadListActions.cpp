#include <algorithm>

#include "models/list/SearchHints.h"
#include "models/app/AppModel.h"
#include "models/list/ThreadListModel.h"

namespace quillmere {

// ---- What the table reports ----

bool ThreadListModel::handleKey(const std::string& key) {
  if (!app_) return false;
  if (app_->selectedIDs().size() >= 2) {
    if (key == "e") {
      moveSelected(FolderRole::archive, "Archived ", "archivebox.fill");
    } else if (key == "#") {
      moveSelected(FolderRole::trash, "Moved to Trash ", "trash.fill");
    } else if (key == "u") {
      const auto selected = app_->selectedThreads();
      app_->markSelected(std::any_of(selected.begin(), selected.end(), [](const auto& t) { return t.isUnread; }));
    } else if (key == "s") {
      app_->toggleStarSelected();
    } else if (key == "\x1b") {
      app_->setSelectedIDs({});
    } else {
      return false;
    }
    return true;
  }
  const auto& open = app_->openThread();
  if (key == "j" || key == "k") {
    app_->moveSelection(key == "j" ? 1 : -1);
  } else if (key == "e") {
    if (open) app_->move(*open, FolderRole::archive, "Archived", "archivebox.fill", Tone::success);
  } else if (key == "#") {
    if (open) app_->move(*open, FolderRole::trash, "Moved to Trash", "trash.fill", Tone::danger);
  } else if (key == "s") {
    if (open) app_->toggleStar(*open);
  } else if (key == "u") {
    if (open) app_->toggleRead(*open);
  } else if (key == "r" || key == "a") {
    app_->reply(key == "a");
  } else if (key == "f") {
    app_->forward();
  } else if (key == "c") {
    app_->newMessage();
  } else if (key == "z") {
    app_->runToastAction();
  } else if (key == "/") {
    app_->requestSearchFocus();
  } else {
    return false;
  }
  return true;
}

void ThreadListModel::perform(const RowAction& action, const ThreadSummary& thread) {
  if (!app_) return;
  using Kind = RowAction::Kind;
  switch (action.kind) {
    case Kind::snooze: app_->snooze(thread, action.snoozeOption); break;
    case Kind::moveTo:
      if (action.folder) app_->move(thread, *action.folder);
      break;
    case Kind::label:
      if (action.folder) app_->addLabel(*action.folder, thread);
      break;
    case Kind::copyCode: app_->copyCode(action.code, thread); break;
    case Kind::archive: app_->move(thread, FolderRole::archive, "Archived", "archivebox.fill", Tone::success); break;
    case Kind::trash: app_->move(thread, FolderRole::trash, "Moved to Trash", "trash.fill", Tone::danger); break;
    case Kind::toggleUnread: app_->toggleRead(thread); break;
    case Kind::toggleStar: app_->toggleStar(thread); break;
    case Kind::togglePin: app_->togglePin(thread); break;
    case Kind::moveToInbox: app_->moveToInbox(thread); break;
    case Kind::junk: app_->move(thread, FolderRole::junk, "Marked as junk", "xmark.bin.fill", Tone::neutral); break;
    case Kind::newFolder:
      app_->setFolderSheet(FolderSheet{FolderSheet::Create{thread.accountID, std::nullopt, thread}});
      break;
  }
}

void ThreadListModel::archiveBundle(const std::vector<ThreadSummary>& threads) {
  if (!app_) return;
  std::set<std::string> ids;
  for (const auto& thread : threads) ids.insert(thread.id());
  app_->setSelectedIDs(ids);
  moveSelected(FolderRole::archive, "Archived ", "archivebox.fill");
}

void ThreadListModel::moveSelected(FolderRole role, const std::string& prefix, const std::string& symbol) {
  if (app_) app_->moveSelected(role, prefix, symbol);
}

// ---- The pane's controls ----

void ThreadListModel::selectSplit(const QString& split) {
  if (!app_) return;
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
  if (app_ && app_->engine()) app_->engine()->nudge(std::nullopt, true);
}

void ThreadListModel::runEmptyStateAction() {
  switch (texts_.empty.action) {
    case ListEmptyState::Action::none: break;
    case ListEmptyState::Action::clearSearch: clearSearch(); break;
    case ListEmptyState::Action::clearFilters: clearFilters(); break;
  }
}

}  // namespace quillmere
