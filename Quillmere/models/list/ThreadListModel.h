#pragma once

#include <string>
#include <unordered_map>

#include <QObject>
#include <QPointer>

#include "model/FolderRole.h"
#include "model/ThreadSummary.h"
#include "models/base/RecordListModel.h"
#include "models/list/ListPaneTexts.h"
#include "models/list/ThreadTable.h"
#include "models/list/ThreadTableModel.h"
#include "text/Calendar.h"

namespace quillmere {

class AppModel;

// The list pane behind the conversation table: after every change of the
// application model it hands the table a new value (the listed
// conversations, the switches the mailbox and search decide, the account
// badges, the selection bound to the model's) and turns what the table
// reports into model commands: row actions, keys, paging (every request
// goes to AppModel::loadMore, which raises the limit at most once per
// delivered snapshot) and a bundle's "Archive All".
//
// Around the table it decides the pane's own texts (subtitle, split tabs,
// search chips and hints, the empty state and the filter menu's label),
// works the multiple selection's keys and bulk moves, and turns each new
// request for search focus into one focus of the field while it is shown.
//
// Redraws are coalesced: the value is handed over on the next turn of the
// event loop, as a window redraws, so a binding written by the table never
// re-enters it. A pane covered after it was shown (by triage) redraws
// nothing until it shows again: every conversation handled under the cover
// would otherwise remake rows no one sees. Main thread only; the
// application model must outlive it.
class ThreadListModel : public QObject {
  Q_OBJECT
  Q_MOC_INCLUDE("models/app/AppModel.h")
  Q_PROPERTY(quillmere::AppModel* app READ app WRITE setApp NOTIFY appChanged)
  Q_PROPERTY(quillmere::ThreadTableModel* table READ table CONSTANT)
  Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY isEmptyChanged)
  // The pane's texts, all changing together (paneChanged).
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY paneChanged)
  Q_PROPERTY(bool showsSplitTabs READ showsSplitTabs NOTIFY paneChanged)
  // The split tabs as rows, keyed by split: a new count redraws its tab
  // instead of making every tab again.
  Q_PROPERTY(quillmere::RecordListModel* splitTabRows READ splitTabRows CONSTANT)
  Q_PROPERTY(bool showsHints READ showsHints NOTIFY paneChanged)
  Q_PROPERTY(QStringList chips READ chipsValue NOTIFY paneChanged)
  Q_PROPERTY(QVariantList hints READ hintsValue NOTIFY paneChanged)
  Q_PROPERTY(QVariantMap emptyState READ emptyStateValue NOTIFY paneChanged)
  Q_PROPERTY(QString filterSymbol READ filterSymbol NOTIFY paneChanged)
  Q_PROPERTY(QString filterHelp READ filterHelp NOTIFY paneChanged)
  Q_PROPERTY(QString searchPrompt READ searchPrompt CONSTANT)
  // Set by the view while the pane is on screen.
  Q_PROPERTY(bool isShown READ isShown WRITE setIsShown NOTIFY isShownChanged)

 public:
  explicit ThreadListModel(QObject* parent = nullptr);
  explicit ThreadListModel(AppModel* app, QObject* parent = nullptr);

  AppModel* app() const;
  void setApp(AppModel* app);
  ThreadTableModel* table() const { return table_; }
  RecordListModel* splitTabRows() const { return splitTabRows_; }
  bool isEmpty() const { return isEmpty_; }

  // The value the table gets now.
  ThreadTable value();
  // Hands the current value to the table at once; while the pane, once
  // shown, is away, holds it until the pane shows again.
  void redraw();

  // The table's inputs that the pane decides.
  bool showsRecipients() const;
  bool showsInboxAction() const;
  bool showsSections() const;
  bool bundlesSenders() const;
  std::unordered_map<std::string, AccountBadge> accountBadges() const;

  // What the table reports. Keys compare case-sensitively; while two or
  // more conversations are selected they act on all of them ("e", "#",
  // "u", "s", Escape), and anything else falls through to the table.
  bool handleKey(const std::string& key);
  void perform(const CommandCall& action, const ThreadSummary& thread);
  // Selects the bundle's conversations and archives them as one selection.
  void archiveBundle(const std::vector<ThreadSummary>& threads);

  // ---- The pane's own state ----
  // What the pane reads of the model now: its controls (the split tabs,
  // the search chips and hints) show the choices at once.
  ListPaneState paneState() const;
  QString subtitle() const { return QString::fromStdString(texts_.subtitle); }
  bool showsSplitTabs() const { return texts_.showsSplitTabs; }
  const std::vector<SplitTab>& splitTabs() const { return texts_.tabs; }
  bool showsHints() const { return texts_.showsHints; }
  const std::vector<std::string>& chips() const { return texts_.chips; }
  const std::vector<std::string>& hints() const { return texts_.hints; }
  const ListEmptyState& emptyState() const { return texts_.empty; }
  QString filterSymbol() const;
  QString filterHelp() const;
  static QString searchPrompt();
  bool isShown() const { return isShown_; }
  void setIsShown(bool shown);

  QStringList chipsValue() const;
  QVariantList hintsValue() const;
  QVariantMap emptyStateValue() const;

  // ---- What the pane's controls ask ----
  Q_INVOKABLE void selectSplit(const QString& split);
  // Adds the hint to the search text; a hint that wants more typing also
  // asks for the field's focus.
  Q_INVOKABLE void insertHint(const QString& hint);
  Q_INVOKABLE void clearSearch();
  // Unread only, starred only, with attachments: all off, in that order.
  Q_INVOKABLE void clearFilters();
  // Every account, full sync; nothing without an engine.
  Q_INVOKABLE void checkForNewMail();
  Q_INVOKABLE void runEmptyStateAction();
  // The table's key handler for views that pass text alone.
  Q_INVOKABLE bool handleKeyText(const QString& key) { return handleKey(key.toStdString()); }

 Q_SIGNALS:
  void appChanged();
  void isEmptyChanged();
  void paneChanged();
  void isShownChanged();
  // The search field should take the keyboard focus, once per request.
  void searchFocusRequested();

 private:
  struct Texts {
    std::string subtitle;
    bool showsSplitTabs = false;
    std::vector<SplitTab> tabs;
    bool showsHints = false;
    std::vector<std::string> chips;
    std::vector<std::string> hints;
    ListEmptyState empty;
    bool hasFilters = false;
    bool operator==(const Texts&) const = default;
  };
  void scheduleRedraw();
  Texts makeTexts() const;
  QVariantList splitTabRecords() const;
  // Turns an unhandled focus request into focus while the pane is shown.
  void syncSearchFocus();

  QPointer<AppModel> app_;
  ThreadTableModel* table_;  // owned as a child
  RecordListModel* splitTabRows_ = new RecordListModel(
      {"split", "title", "count", "isSelected", "accessibleName"}, QStringLiteral("split"), this);
  bool redrawPending_ = false;
  bool isEmpty_ = false;
  // A list has arrived since the model started: only then is an empty one
  // worth an empty state.
  bool listArrived_ = false;
  bool isShown_ = false;
  // The pane has been on screen; while it is away since, redraws are held
  // (`redrawHeld_`) and made in one step as it comes back.
  bool wasShown_ = false;
  bool redrawHeld_ = false;
  Texts texts_;
  // The model's list as last handed over, shared with the table's rows.
  qint64 listVersion_ = -1;
  ThreadTable::ThreadList list_;
  // What the listed conversations were asked for, taken as each list
  // arrives. The layout (sections, bundles, recipients), the count in the
  // header and the empty state describe that list: they change when the
  // list of a new search, split or mailbox arrives, not with the choice, so
  // the header and the rows never describe two lists, and the table reloads
  // once per search instead of once for the text and again for its list.
  struct Listed {
    Mailbox mailbox = Mailbox::inbox;
    bool hasFolder = false;
    InboxSplit split = InboxSplit::people;
    std::string searchText;
    bool queryIsEmpty = true;
    bool hasFilters = false;
    bool unreadOnly = false;
  };
  Listed listedNow() const;
  // The pane's state with the listed list's part in place of the model's.
  ListPaneState listedPaneState() const;
  Listed listed_;
};

}  // namespace quillmere
