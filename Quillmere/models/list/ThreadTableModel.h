#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <QAbstractListModel>
#include <QVariantMap>

#include "model/Date.h"
#include "models/app/MenuRow.h"
#include "models/list/RowMenu.h"
#include "models/list/ThreadTable.h"
#include "text/Calendar.h"

namespace quillmere {

// The conversation table's rows for a list view, and the table's behaviour
// behind it: each new ThreadTable value is applied with the smallest change
// of rows (changed rows only when the layout stayed; an in-order removal or
// insertion; else every row removed and the new ones inserted, so that the
// view keeps its cells, and a reset only for an empty table), the table's
// own selection (one or several rows, held here) is kept in step with the
// value's selection bindings, bundles open and close, rows near the end ask
// for more, keys are mapped, and the opaque header floating at the top is
// worked out.
//
// The selection runs both ways without a loop: a change the user makes is
// written to the bindings; a change this model makes to follow the bindings
// (`isSyncing`) is not. Callbacks always go to the latest value.
//
// Rows have fixed heights (the "height" role); all texts are made when a
// row's data is read, against the injected clock. Main thread only.
class ThreadTableModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(bool isCompact READ isCompact NOTIFY isCompactChanged)

 public:
  enum Role {
    KindRole = Qt::UserRole + 1,  // "header", "thread" or "bundle"
    KeyRole,
    HeightRole,
    IsSelectedRole,
    InsetRole,  // 14 for a conversation inside an expanded bundle, else 0
    TitleRole,  // a header's title
    NameRole,
    ShowsToRole,
    AvatarNameRole,
    AvatarEmailRole,
    CountRole,
    SubjectRole,
    SnippetRole,
    DateRole,
    IsUnreadRole,  // a bundle: one or more unread
    IsStarredRole,
    CodeRole,
    GlyphsRole,        // [{symbol, points, medium, starTint}]
    HoverButtonsRole,  // [{symbol, starTint, label, action}]
    HasBadgeRole,
    BadgeLightRole,
    BadgeDarkRole,
    BadgeHelpRole,
    BadgeAccessibleRole,
    SummaryRole,
    IsExpandedRole,
    ArchiveHelpRole,
    AccessibleNameRole,
    AccessibleValueRole,
    // The row j and k (and the arrows) would select while nothing is
    // selected: it shows where the keyboard is, as the selected row does.
    IsKeyboardCursorRole,
  };

  explicit ThreadTableModel(QObject* parent = nullptr);
  ThreadTableModel(Clock clock, std::function<Calendar()> calendar, QObject* parent = nullptr);

  // ---- The table's value ----
  // Rebuilds the rows when the version or a switch of the rows changed
  // (a change of density, sections or bundling resets them), then follows
  // the selection bindings.
  void update(ThreadTable value);
  const ThreadTable& parentValue() const { return parent_; }
  const std::vector<TableRow>& rows() const { return rows_; }
  const std::set<std::string>& expandedBundles() const { return expandedBundles_; }
  const BundleMembership& bundleOf() const { return bundleOf_; }
  bool isCompact() const { return isCompact_; }
  // The rows the table has selected, ascending.
  std::vector<int> selectedRows() const;
  // While nothing is selected, the row of the conversation the list's keys
  // select first (the list's first conversation, or the closed bundle that
  // holds it); absent while a row is selected or there is none.
  std::optional<size_t> keyboardCursorRow() const;

  // ---- What the view reports ----
  // A click: on a bundle toggles it; on a conversation selects it alone, or
  // with Ctrl adds or removes it, or with Shift selects the range from the
  // last clicked row. Headers select nothing. Modifiers -1: those held now.
  Q_INVOKABLE void clickRow(int row, int modifiers = 0);
  // A key press (Qt key, modifiers, text). Without Ctrl, Alt and Meta the
  // Down and Up arrows are offered as "j" and "k", then the text as it is;
  // an arrow no one took moves the table's selection. The Menu key and
  // Shift+F10 ask for the context menu of the selected row (with several,
  // the one a Shift-click extends from, else the first); they are handled
  // with no row selected too. True when handled.
  Q_INVOKABLE bool handleKey(int key, int modifiers, const QString& text);
  // A cell was made or reused for the row: one of the last 40 asks for
  // more on the next turn of the event loop.
  Q_INVOKABLE void cellShown(int row);
  // A hover button of a conversation row ("archive", "toggleStar", ...).
  Q_INVOKABLE void perform(int row, const QString& action);
  // The code pill of a conversation row was pressed.
  Q_INVOKABLE void copyCode(int row);
  // The bundle's "Archive All": closes it and passes its conversations on.
  Q_INVOKABLE void archiveBundle(int row);
  Q_INVOKABLE void toggleBundle(const QString& key);
  // The header that floats at the top when the list is scrolled to `y`
  // (points from the first row's top): {visible, title, height, offset},
  // `offset` ≤ 0 while the next header pushes it up.
  Q_INVOKABLE QVariantMap floatingHeader(double y) const;
  // The top of a row, in points from the first row's top.
  Q_INVOKABLE double rowTop(int row) const;

  // ---- Swipes and the context menu (ThreadTableMenus.cpp) ----
  // Both concern only the row they were made for, whatever is selected,
  // and report to the latest value's onAction.
  //
  // The context menu of a row, made afresh: items, separators and
  // submenus; empty for headers, bundles and rows out of range. Its items
  // are numbered (the number is the id) for runMenuItem until the next
  // menu is made.
  Q_INVOKABLE QList<quillmere::MenuRow> contextMenu(int row);
  Q_INVOKABLE void runMenuItem(int item);
  // The swipe actions of a row's edge ("leading" or "trailing"): [{title,
  // symbol, destructive, light, dark}], each holding the conversation as it
  // is now; empty for headers, bundles and rows out of range.
  Q_INVOKABLE QVariantList swipeActions(int row, const QString& edge);
  // Reports the edge's action; true when the view should hide the actions
  // (it leaves them for a destructive one, whose row is to leave).
  Q_INVOKABLE bool runSwipeAction(const QString& edge, int index);

  // ---- QAbstractListModel ----
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // Builds the rows for `threads` and moves the table to them with the
  // smallest change (public for the benchmark).
  void apply(const ThreadTable::ThreadList& threads);
  // Brings the table's selection in line with the bindings.
  void syncSelection();

 Q_SIGNALS:
  void isCompactChanged();
  // Rows `first` to `last` should be scrolled into view.
  void revealRequested(int first, int last);
  // The view should open the context menu of `row` at that row.
  void menuRequested(int row);
  // Every row was removed and a new list inserted in their place: the view
  // shows it from the top at once, without the rows' transitions.
  void rowsReplaced();

 private:
  void replaceRows(std::vector<TableRow> rows, ThreadTable::ThreadList threads);
  void refreshHeaders();
  // Changes the table's selection, redraws the rows whose look changed
  // and, unless syncing, writes the bindings.
  void setTableSelection(std::set<std::string> ids);
  void selectionDidChange();
  // Works the keyboard-cursor row out again, redrawing the rows it left and reached.
  void refreshCursorRow();
  std::optional<size_t> rowOfID(const std::string& id) const;
  std::optional<size_t> rowOfKey(const std::string& key) const;
  void step(int offset, bool extend);
  const ThreadSummary* threadAt(int row) const;
  void emitChanged(size_t first, size_t last, const QList<int>& roles = {});

  Clock clock_;
  std::function<Calendar()> calendar_;

  ThreadTable parent_;
  std::vector<TableRow> rows_;
  // The list rows_ point into.
  ThreadTable::ThreadList held_;
  std::vector<size_t> headerRows_;  // ascending
  std::int64_t version_ = -1;
  bool showsSections_ = true;
  bool isCompact_ = false;
  bool bundlesSenders_ = false;
  std::unordered_map<std::string, AccountBadge> accountBadges_;
  std::set<std::string> expandedBundles_;
  BundleMembership bundleOf_;
  bool isSyncing_ = false;
  // The next rows replace the old ones in one reset (a new layout).
  bool forceReset_ = false;

  // The table's selection: ids of selected conversation rows, and the row
  // a Shift-click extends from.
  std::set<std::string> tableSelection_;
  std::optional<std::string> anchor_;
  // The key of the keyboard-cursor row (rowKey): rows read it by their
  // key, so it holds through every step of an update.
  std::optional<std::string> cursorKey_;

  // The actions of the last context menu and swipes made, with the
  // conversation each was made for.
  std::vector<std::pair<CommandCall, ThreadSummary>> menuItems_;
  std::vector<std::pair<SwipeAction, ThreadSummary>> leadingSwipes_;
  std::vector<std::pair<SwipeAction, ThreadSummary>> trailingSwipes_;
};

}  // namespace quillmere
