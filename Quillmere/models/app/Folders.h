#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QObject>

#include "model/Account.h"
#include "model/ThreadSummary.h"
#include "models/app/FolderColor.h"
#include "models/app/FolderSheet.h"
#include "models/app/ModelContext.h"
#include "models/app/Toast.h"
#include "models/base/StreamBridge.h"
#include "store/FolderRecord.h"

namespace quillmere {

class MailEngine;
class Settings;
class Store;
class Toasts;

// Folders and labels: the wording for Gmail accounts, folder colours keyed
// by account and server path, the user folders and the move and label
// targets, the engine's folder and label operations with their toasts, and
// the sentences of failed folder operations. Main thread only; `toasts`
// must outlive it, and nothing it started off the main thread calls back
// once it is gone.
class Folders : public QObject {
  Q_OBJECT

 public:
  // What the folder operations use of the list and the selection.
  struct List {
    std::function<const std::vector<Account>&()> accounts;
    std::function<std::optional<Account>(const std::string& accountID)> account;
    std::function<const std::optional<FolderRecord>&()> shownFolder;
    std::function<void(const std::optional<FolderRecord>&)> showFolder;
    // The rows a command on the conversation touches.
    std::function<std::vector<std::int64_t>(const ThreadSummary&)> rowsOf;
    // Run before the conversation leaves the list.
    std::function<void(const std::string& threadID)> selectNeighbour;
    std::function<void(const ThreadSummary&, const FolderRecord&)> move;
    std::function<std::shared_ptr<MailEngine>()> engine;  // null without one
  };
  // The end of createFolder and renameFolder: absent when it worked, else
  // the sentence for the sheet, which stays open. Runs on the main thread,
  // at once without an engine ("Quillmere isn't connected yet."), never
  // after this is gone. A `caller` (the sheet) destroyed before the engine
  // answered cancels the rest: the folders are reloaded and nothing else
  // happens, `done` included.
  using FolderDone = std::function<void(std::optional<std::string> error)>;
  static constexpr double kFolderFailureToastSeconds = 10;

  // Reads "folderColors": a dictionary whose values are all strings, else empty.
  Folders(ModelContext context, Toasts& toasts, List list, const Settings& settings, QObject* parent = nullptr);
  ~Folders() override;

  // The sheet the shell presents; a view sets it, the sheet clears it.
  const std::optional<FolderSheet>& folderSheet() const { return folderSheet_; }
  void setFolderSheet(std::optional<FolderSheet> sheet);
  // Written to the settings on every assignment, changed or not.
  const std::map<std::string, std::string>& folderColors() const { return folderColors_; }
  void setFolderColors(std::map<std::string, std::string> colors);
  // The account is a Gmail one; without an id, every account is (and there
  // is at least one).
  bool usesLabels(const std::optional<std::string>& accountID) const;
  // "label" for a Gmail account, else "folder".
  std::string folderWord(const std::string& accountID) const;
  std::optional<FolderColor> color(const FolderRecord& folder) const;
  // Absent removes the folder's colour; the setting is written either way.
  void setColor(std::optional<FolderColor> color, const FolderRecord& folder);
  // Every account's user folders, as last read.
  const std::vector<FolderRecord>& userFolders() const { return userFolders_; }
  // The account's user folders, without the one shown.
  std::vector<FolderRecord> labelTargets(const std::string& accountID) const;
  // Re-reads every account's user folders (empty when the read fails). A
  // folder shown that is no longer among them (another client renamed or
  // deleted it) is left: the list goes back to the current mailbox.
  void reloadUserFolders();
  // Re-reads them whenever the store's folders change, whatever the list
  // shows; called again when the model's store is replaced.
  void followUserFolders();
  // False while the store has committed nothing since the folders were read.
  bool userFoldersMayHaveChanged() const;
  // The sentence for a failed folder or label operation.
  static std::string folderErrorMessage(const std::exception_ptr& error);
  // The "folderColors" key: account id, "|" and the server path as stored.
  static std::string folderKey(const FolderRecord& folder) { return folderKey(folder.accountID, folder.path); }
  static std::string folderKey(const std::string& accountID, const std::string& path) { return accountID + "|" + path; }

  // The operations below call the engine off the main thread and finish on
  // it; without an engine they do nothing but what they say.
  //
  // Creates the folder, colours it, then files `then` into it (labelled on
  // Gmail, moved elsewhere, each with its own toast) or shows the created
  // toast. The open folder stays.
  void createFolder(const std::string& name, const std::string& accountID, const std::optional<FolderRecord>& parent,
                    std::optional<FolderColor> color, const std::optional<ThreadSummary>& then, FolderDone done,
                    QObject* caller = nullptr);
  // Renames the folder (folders below it follow on the server); its own
  // colour moves to the new path, and the open folder stays open under its
  // new record.
  void renameFolder(const FolderRecord& folder, const std::string& name, FolderDone done, QObject* caller = nullptr);
  // Leaves the folder first when it is open, then deletes it; the outcome
  // arrives as a toast (a failure one stays 10 seconds).
  void deleteFolder(const FolderRecord& folder);
  // Copies the conversation's rows into the folder or label; removing takes
  // them out of it, selecting the neighbour first. Toasts as deleteFolder;
  // no Undo.
  void addLabel(const FolderRecord& label, const ThreadSummary& thread);
  void removeLabel(const FolderRecord& label, const ThreadSummary& thread);
  // A sentence of the engine about folder work it gave up (a move into a
  // folder another client deleted; the conversation is back where it was):
  // shown as the failure toast.
  void showGivenUp(const std::string& sentence);

 Q_SIGNALS:
  void folderSheetChanged();
  void folderColorsChanged();
  void userFoldersChanged();

 private:
  // The failure toast of a folder or label operation, shown 10 seconds.
  void showFolderFailure(const std::exception_ptr& error);
  void showFolderFailure(const std::string& sentence);
  // Runs a label change of the engine off the main thread, then shows the
  // toast, or the failure toast.
  void changeLabel(std::function<void(MailEngine&)> change, const std::string& message, const std::string& symbol,
                   Tone tone);

  ModelContext context_;
  Toasts& toasts_;
  List list_;
  std::optional<FolderSheet> folderSheet_;
  std::map<std::string, std::string> folderColors_;
  std::vector<FolderRecord> userFolders_;
  // The store the folders were last read from and its commit count then.
  std::optional<std::pair<const Store*, std::uint64_t>> foldersRead_;
  // Tells of changes only: what it delivers may be older than a read made
  // since, so the folders are read again on the main thread.
  StreamBridge<std::vector<FolderRecord>> folderChanges_;
};

}  // namespace quillmere
