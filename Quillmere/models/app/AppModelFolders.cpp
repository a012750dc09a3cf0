// Folders and labels: the wording for Gmail accounts, folder colours keyed
// by account and server path, the move and label targets, the engine's
// folder and label operations with their toasts, and the sentences of
// failed folder operations.
#include <algorithm>

#include <QPointer>

#include "engine/ConnectFailure.h"
#include "models/app/AppModel.h"
#include "models/app/Assign.h"
#include "models/app/Background.h"
#include "store/Store.h"

namespace quillmere {

namespace {

// Handed to done by createFolder and renameFolder; the operations without a done handler return
// silently when there is no engine.
const char* const kNotConnected = "Quillmere isn't connected yet.";

// What an engine call gave: the server path it returned, or its error.
struct EngineOutcome {
  // Also empty after a successful deletion or label change, so success is judged by error and not
  // by this.
  std::string path;
  std::exception_ptr error;
};

// Catches everything, so no exception leaves the background job. The exception pointer keeps the
// thrown type, which folderErrorMessage needs to pick its sentence.
template <class Call>
EngineOutcome attempt(Call call) {
  try {
    return {call(), nullptr};
  } catch (...) {
    return {{}, std::current_exception()};
  }
}

// The folder's name between typographic quotation marks.
std::string quoted(const std::string& name) { return "\u201C" + name + "\u201D"; }

// Compares the account too, since two accounts can each have a folder with the same path. The
// pointer leads into the given vector and is good only until that vector changes; null means no
// match.
const FolderRecord* findFolder(const std::vector<FolderRecord>& folders, const std::string& accountID,
                               const std::string& path) {
  auto found = std::find_if(folders.begin(), folders.end(), [&](const FolderRecord& folder) {
    return folder.accountID == accountID && folder.path == path;
  });
  return found == folders.end() ? nullptr : &*found;
}

// The caller of a sheet operation, and whether it has gone away since.
class Caller {
 public:
  // QPointer reads as null both for a destroyed object and for one never given. given_ tells them
  // apart, so an operation started with a null caller never counts as abandoned.
  explicit Caller(QObject* caller) : guard_(caller), given_(caller != nullptr) {}
  bool isGone() const { return given_ && !guard_; }

 private:
  QPointer<QObject> guard_;
  bool given_;
};

// The common start of a sheet operation's ending: a caller gone meanwhile
// gets only the reload of what the server changed, a failure its sentence.
// True when nothing more is to be done.
bool endsEarly(AppModel& model, const Caller& caller, const EngineOutcome& outcome, const AppModel::FolderDone& done) {
  // Checked before the error, so done isn't called once the caller is destroyed, not even to
  // report a failure.
  if (caller.isGone()) {
    if (!outcome.error) model.reloadUserFolders();
    return true;
  }
  if (outcome.error) {
    done(AppModel::folderErrorMessage(outcome.error));
    return true;
  }
  // From here the caller can still be answered and the engine call succeeded, so outcome.path may
  // be used.
  return false;
}

}  // namespace

void AppModel::setFolderSheet(std::optional<FolderSheet> sheet) {
  if (assign(folderSheet_, std::move(sheet))) Q_EMIT folderSheetChanged();
}

// With an account, answers for that one, and an unknown id gives false. Without one, every account
// must be Gmail: one Gmail account beside another provider's gives false.
bool AppModel::usesLabels(const std::optional<std::string>& accountID) const {
  if (accountID) {
    auto found = account(*accountID);
    return found && found->provider == Provider::gmail;
  }
  // Needed because all_of is true for an empty range, which would mean labels before any account
  // exists.
  if (accounts_.empty()) return false;
  return std::all_of(accounts_.begin(), accounts_.end(),
                     [](const Account& account) { return account.provider == Provider::gmail; });
}

std::string AppModel::folderWord(const std::string& accountID) const {
  return usesLabels(accountID) ? "label" : "folder";
}

std::optional<FolderColor> AppModel::color(const FolderRecord& folder) const {
  auto found = folderColors_.find(folderKey(folder));
  if (found == folderColors_.end()) return std::nullopt;
  // Colours are kept as raw text in the map and turned back into the enum on each lookup.
  return fromRawValue<FolderColor>(found->second);
}

// Edits a copy and hands over the whole map, so setFolderColors sees the finished change. No
// colour means erase, which does nothing for a folder that had none; deleteFolder relies on that.
void AppModel::setColor(std::optional<FolderColor> color, const FolderRecord& folder) {
  auto colors = folderColors_;
  if (color) {
    colors[folderKey(folder)] = std::string(rawValue(*color));
  } else {
    colors.erase(folderKey(folder));
  }
  setFolderColors(std::move(colors));
}

std::vector<FolderRecord> AppModel::labelTargets(const std::string& accountID) const {
  std::vector<FolderRecord> targets;
  for (const auto& folder : userFolders_) {
    if (folder.accountID != accountID) continue;
    // The folder being viewed is left out, as it is no useful target; with no folder open, all of
    // the account's folders are offered.
    if (folder_ && folder_->id == folder.id) continue;
    targets.push_back(folder);
  }
  return targets;
}

std::vector<FolderRecord> AppModel::moveTargets(const std::string& accountID) const { return labelTargets(accountID); }

void AppModel::reloadUserFolders() {
  // Counted before the read: a write landing meanwhile is read next time.
  const std::uint64_t commits = store_->writer().commitCount();
  // Declared outside the try, so a failed read leaves it empty and the assignment below clears the
  // list.
  std::vector<FolderRecord> folders;
  try {
    folders = store_->userFolders();
    // Recorded only after the read succeeded. The store is noted with the count, because a count
    // means nothing for another store.
    foldersRead_ = {store_.get(), commits};
  } catch (const std::exception&) {
    // An unreadable list shows as no folders.
    foldersRead_.reset();
  }
  if (assign(userFolders_, std::move(folders))) Q_EMIT userFoldersChanged();
}

// A cheap test for whether reloadUserFolders is worth calling: if the list was read at count 41
// and the writer now stands at 42, it answers true. It does so as well after a failed read or a
// change of store. Any commit counts, so true doesn't prove that folders changed.
bool AppModel::userFoldersMayHaveChanged() const {
  return !foldersRead_ || foldersRead_->first != store_.get() ||
         foldersRead_->second != store_->writer().commitCount();
}

// ---- Engine operations ----

void AppModel::createFolder(const std::string& name, const std::string& accountID,
                            const std::optional<FolderRecord>& parent, std::optional<FolderColor> color,
                            const std::optional<ThreadSummary>& then, FolderDone done, QObject* caller) {
  if (!engine_) {
    done(kNotConnected);
    return;
  }
  // Chosen now and carried along, so the toast uses the word that fitted when the user asked.
  std::string word = folderWord(accountID);
  Background::run(
      this,
      [engine = engine_, name, accountID, parent] {
        return attempt([&] { return engine->createFolder(accountID, name, parent); });
      },
      [this, accountID, color, then, word, done = std::move(done), caller = Caller(caller)](EngineOutcome outcome) {
        if (endsEarly(*this, caller, outcome, done)) return;
        // Filed under the path the engine returned, not the typed name. The record holds just the
        // account and path, the parts a colour is keyed by. Done before the reload, so whoever
        // redraws on the new list already finds the colour.
        if (color) setColor(color, FolderRecord{.accountID = accountID, .path = outcome.path});
        reloadUserFolders();
        const FolderRecord* created = findFolder(userFolders_, accountID, outcome.path);
        // The engine reported success but the list doesn't show the folder, for example because
        // the reload couldn't read the store. The operation still ends without an error.
        if (!created) {
          done(std::nullopt);
          return;
        }
        // A copy, because the pointer leads into userFolders_, which a later reload may replace.
        FolderRecord record = *created;
        if (then) {
          // A Gmail conversation gains the label; for other providers it is moved into the new
          // folder.
          if (usesLabels(accountID)) {
            addLabel(record, *then);
          } else {
            move(*then, record);
          }
        } else {
          showToast("Created the " + word + " " + quoted(record.name()), "folder.fill.badge.plus", Tone::success);
        }
        done(std::nullopt);
      });
}

void AppModel::renameFolder(const FolderRecord& folder, const std::string& name, FolderDone done, QObject* caller) {
  if (!engine_) {
    done(kNotConnected);
    return;
  }
  Background::run(
      this, [engine = engine_, folder, name] { return attempt([&] { return engine->renameFolder(folder, name); }); },
      [this, folder, name, done = std::move(done), caller = Caller(caller)](EngineOutcome outcome) {
        if (endsEarly(*this, caller, outcome, done)) return;
        // Only the folder's own colour moves; folders below it keep theirs
        // under their old paths.
        if (auto kept = color(folder)) {
          // The old entry goes before the new one is written. If the returned path equals the old
          // one, both share a key, and the other order would erase the colour just set.
          setColor(std::nullopt, folder);
          setColor(kept, FolderRecord{.accountID = folder.accountID, .path = outcome.path});
        }
        reloadUserFolders();
        // The model may have moved on while the server worked: compare the
        // open folder now.
        if (folder_ && folder_->id == folder.id) {
          // Looked up by id, since the path has just changed. The open folder is then replaced by
          // the fresh record, or closed if the list no longer has it.
          auto renamed = std::find_if(userFolders_.begin(), userFolders_.end(),
                                      [&](const FolderRecord& record) { return record.id == folder.id; });
          setFolder(renamed == userFolders_.end() ? std::nullopt : std::optional<FolderRecord>(*renamed));
        }
        const FolderRecord* renamed = findFolder(userFolders_, folder.accountID, outcome.path);
        // The stored name is preferred; the typed one stands in when the new path isn't in the
        // list.
        showToast("Renamed to " + quoted(renamed ? renamed->name() : name), "pencil", Tone::success);
        done(std::nullopt);
      });
}

void AppModel::deleteFolder(const FolderRecord& folder) {
  if (!engine_) return;
  std::string word = folderWord(folder.accountID);
  // Closed before the server is asked, so the folder isn't on view while it is being deleted. A
  // failure doesn't reopen it.
  if (folder_ && folder_->id == folder.id) setFolder(std::nullopt);
  Background::run(
      this,
      [engine = engine_, folder] {
        return attempt([&] {
          engine->deleteFolder(folder);
          // The deletion returns nothing, while attempt expects a path, so an empty string takes
          // its place.
          return std::string();
        });
      },
      [this, folder, word](EngineOutcome outcome) {
        if (outcome.error) {
          reloadUserFolders();
          showFolderFailure(outcome.error);
          return;
        }
        // Dropped only after the server agreed: a failed deletion keeps the colour, and a later
        // folder with the same path doesn't inherit it.
        setColor(std::nullopt, folder);
        reloadUserFolders();
        showToast("Deleted the " + word + " " + quoted(folder.name()), "trash.fill", Tone::neutral);
      });
}

void AppModel::addLabel(const FolderRecord& label, const ThreadSummary& thread) {
  if (!engine_) return;
  // The rows are fixed here and copied into the change, so what the user selects meanwhile doesn't
  // alter which messages get the label.
  auto rows = messageRowIDs(thread);
  bool gmail = usesLabels(label.accountID);
  changeLabel([label, rows](MailEngine& engine) { engine.addLabel(label, rows); },
              gmail ? "Labelled " + quoted(label.name()) : "Copied to " + label.name(), "tag.fill", Tone::accent);
}

void AppModel::removeLabel(const FolderRecord& label, const ThreadSummary& thread) {
  if (!engine_) return;
  auto rows = messageRowIDs(thread);
  bool gmail = usesLabels(label.accountID);
  // The selection moves on before the change is sent, after the rows have been collected.
  selectNeighbour(thread.id());
  changeLabel([label, rows](MailEngine& engine) { engine.removeLabel(label, rows); },
              gmail ? "Removed the label " + quoted(label.name()) : "Removed from " + label.name(), "tag.slash.fill",
              Tone::neutral);
}

// Shared ending of addLabel and removeLabel: runs the change in the background, then shows either
// the given toast or the failure. Callers must have checked engine_, because the job dereferences
// it without a test.
void AppModel::changeLabel(std::function<void(MailEngine&)> change, const std::string& message,
                           const std::string& symbol, Tone tone) {
  Background::run(
      this,
      [engine = engine_, change = std::move(change)] {
        return attempt([&] {
          change(*engine);
          return std::string();
        });
      },
      [this, message, symbol, tone](EngineOutcome outcome) {
        if (outcome.error) {
          showFolderFailure(outcome.error);
          return;
        }
        showToast(message, symbol, tone);
      });
}

void AppModel::showFolderFailure(const std::exception_ptr& error) {
  Toast toast;
  toast.message = folderErrorMessage(error);
  toast.symbol = "exclamationmark.triangle.fill";
  toast.tone = Tone::danger;
  // Goes through offerToast to set its own display time, which the showToast calls here don't
  // give.
  offerToast(std::move(toast), {}, kFolderFailureToastSeconds);
}

// Rethrows the stored exception to sort it by type. The pointer must not be null, since rethrowing
// a null one is undefined; callers test outcome.error first.
std::string AppModel::folderErrorMessage(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const ConnectFailure& failure) {
    // The failure's own text wins only for kind other. If that text is empty, the code falls
    // through to what(), as it does for the remaining kinds apart from unreachable.
    if (failure.kind() == ConnectFailure::Kind::other && !failure.text().empty()) return failure.text();
    if (failure.kind() == ConnectFailure::Kind::unreachable)
      return "Couldn't reach the mail server. Check your connection and try again.";
    return failure.what();
  } catch (const std::exception& other) {
    return other.what();
  } catch (...) {
    // Reached by a thrown object that isn't a std::exception and so has no text to show.
    return "Something went wrong.";
  }
}

}  // namespace quillmere
