/*
 * Holds the rows the conversation list shows, answers the view's questions about them and keeps
 * their selection in step with the parent's bindings. update() takes a new value; when the rows
 * need it, apply() builds them and replaceRows() turns the difference into Qt's remove, insert and
 * change signals, then syncSelection() takes over the parent's selection. The other way, clicks
 * and keys go through setTableSelection(), which writes back to the bindings unless isSyncing_ is
 * set. rows_ points into the list held_ keeps alive, and headerRows_ has to follow each change of
 * rows_, as the scroll geometry is worked out from it.
 */
#include "models/list/ThreadTableModel.h"

#include <algorithm>
#include <utility>

#include <QGuiApplication>

#include "models/base/DateTexts.h"
#include "models/commands/Commands.h"
#include "models/list/ThreadRowTexts.h"
#include "models/list/ThreadTableDiff.h"

namespace quillmere {

namespace {

constexpr int kNearEndRows = 40;
// These two and the 56 and 76 in rowTop must agree with rowHeight, which tells the view how tall
// to draw what rowTop adds up.
constexpr double kFirstHeaderHeight = 30;
constexpr double kHeaderHeight = 44;
constexpr double kBundleInset = 14;

QString qs(const std::string& text) { return QString::fromStdString(text); }

// `id` is the conversation's id, compared without building it.
bool hasID(const ThreadSummary& thread, const std::string& id) {
  const size_t account = thread.accountID.size();
  return id.size() == account + 1 + thread.threadKey.size() && id.compare(0, account, thread.accountID) == 0 &&
         id[account] == '|' && id.compare(account + 1, std::string::npos, thread.threadKey) == 0;
}

bool contains(const std::set<std::string>& ids, const ThreadSummary& thread) {
  if (ids.empty()) return false;
  if (ids.size() <= 4) {
    for (const auto& id : ids)
      if (hasID(thread, id)) return true;
    return false;
  }
  return ids.count(thread.id()) > 0;
}

// Consecutive positions as [first, last] pairs, ascending.
std::vector<std::pair<size_t, size_t>> ranges(const std::vector<size_t>& positions) {
  std::vector<std::pair<size_t, size_t>> out;
  // Positions 1, 2, 3, 7 become [1, 3] and [7, 7]. The input has to be ascending for neighbours to
  // meet.
  for (size_t position : positions) {
    if (!out.empty() && out.back().second + 1 == position)
      out.back().second = position;
    else
      out.emplace_back(position, position);
  }
  return out;
}

// Header positions (ascending) after rows `first` to `last` left: theirs
// go, those behind move up. A step costs the headers, not the rows.
void removeHeaders(std::vector<size_t>& headers, size_t first, size_t last) {
  // Headers 0, 4, 9 with rows 3 to 5 gone: 4 is dropped and 9 moves up by three, leaving 0, 6. The
  // shift is done before the erase, which would invalidate the iterators.
  const auto from = std::lower_bound(headers.begin(), headers.end(), first);
  const auto to = std::upper_bound(from, headers.end(), last);
  for (auto after = to; after != headers.end(); ++after) *after -= last - first + 1;
  headers.erase(from, to);
}

// Header positions after `rows` `first` to `last` came.
void insertHeaders(std::vector<size_t>& headers, const std::vector<TableRow>& rows, size_t first, size_t last) {
  // `rows` already holds the new rows. Headers 0, 4 with a header and a conversation arriving at
  // rows 4 and 5: the old 4 is pushed to 6, then the new one goes in, giving 0, 4, 6.
  auto at = std::lower_bound(headers.begin(), headers.end(), first);
  for (auto after = at; after != headers.end(); ++after) *after += last - first + 1;
  for (size_t i = first; i <= last; ++i)
    if (isHeader(rows[i])) at = headers.insert(at, i) + 1;
}

}  // namespace

ThreadTableModel::ThreadTableModel(QObject* parent)
    : ThreadTableModel(systemClock(), [] { return userCalendar(); }, parent) {}

// Both are kept as functions and asked anew for each build and each date text, so a later call can
// see a later day or another calendar.
ThreadTableModel::ThreadTableModel(Clock clock, std::function<Calendar()> calendar, QObject* parent)
    : QAbstractListModel(parent), clock_(std::move(clock)), calendar_(std::move(calendar)) {}

// ---- The value ----

void ThreadTableModel::update(ThreadTable value) {
  // Taken over even when the rows stay, so callbacks and bindings are those of the latest value.
  // The list and the pinned ids are not compared here: a change in either needs a new version to
  // reach the rows.
  parent_ = std::move(value);
  if (parent_.version == version_ && parent_.showsSections == showsSections_ && parent_.isCompact == isCompact_ &&
      parent_.bundlesSenders == bundlesSenders_ && parent_.accountBadges == accountBadges_) {
    syncSelection();
    return;
  }
  const bool relayout = parent_.isCompact != isCompact_ || parent_.bundlesSenders != bundlesSenders_ ||
                        parent_.showsSections != showsSections_;
  const bool badgesChanged = parent_.accountBadges != accountBadges_;
  const bool compactChanged = parent_.isCompact != isCompact_;
  version_ = parent_.version;
  showsSections_ = parent_.showsSections;
  isCompact_ = parent_.isCompact;
  bundlesSenders_ = parent_.bundlesSenders;
  accountBadges_ = parent_.accountBadges;
  // A new layout reloads everything.
  forceReset_ = relayout;
  if (compactChanged) Q_EMIT isCompactChanged();
  const size_t before = rows_.size();
  apply(parent_.threads);
  // Badges are not part of a row's equality: rows kept through the update
  // still need their badge redrawn.
  if (badgesChanged && !relayout && before > 0 && !rows_.empty())
    emitChanged(0, rows_.size() - 1, {HasBadgeRole, BadgeLightRole, BadgeDarkRole, BadgeHelpRole, BadgeAccessibleRole});
  // Comes last, since it looks for the selected conversation among the new rows.
  syncSelection();
}

void ThreadTableModel::apply(const ThreadTable::ThreadList& threads) {
  const auto list = threads ? threads : std::make_shared<const std::vector<ThreadSummary>>();
  RowBuildOptions options;
  options.showsSections = showsSections_;
  options.bundlesSenders = bundlesSenders_;
  options.pinnedIDs = &parent_.pinnedIDs;
  options.expandedBundles = &expandedBundles_;
  options.now = clock_();
  options.calendar = calendar_();
  std::vector<TableRow> next = buildRows(*list, options, bundleOf_);
  replaceRows(std::move(next), list);
}

void ThreadTableModel::replaceRows(std::vector<TableRow> next, ThreadTable::ThreadList threads) {
  // The old rows point into the old list: it stays alive until they are gone.
  const ThreadTable::ThreadList old = held_;
  // While this is set selectionDidChange returns at once, so a selection lost with its rows is not
  // written back to the parent from here.
  isSyncing_ = true;
  // A header leading the table is shorter than the others (rowHeight): the
  // row that leads is told apart, so a header that stops or starts leading
  // is redrawn at its new height.
  const std::optional<std::string> ledBefore = rows_.empty() ? std::nullopt : std::optional(rowKey(rows_.front()));

  // Same layout: headers and conversations at the same places. Equal rows
  // have equal keys, so keys are compared only where rows differ.
  std::vector<size_t> changed;
  bool sameLayout = !forceReset_ && next.size() == rows_.size();
  // A bundle in a list of unchanged length leads to a full replacement: it fails this test,
  // matchRows wants different lengths and diffRows declines bundles.
  for (size_t i = 0; sameLayout && i < next.size(); ++i) {
    const auto& a = rows_[i];
    const auto& b = next[i];
    if (a.index() != b.index() || bundleIn(a))
      sameLayout = false;
    else if (a == b)
      continue;
    else if (sameRowKey(a, b))
      changed.push_back(i);
    else
      sameLayout = false;
  }
  if (!sameLayout) changed.clear();
  bool stored = false;
  // The view may read the floating header inside any step (a reset
  // scrolls at once): the header positions follow each change of rows_.
  auto take = [&] {
    // Moves `next` away, so it can run once, in the step that ends the update.
    rows_ = std::move(next);
    held_ = threads;
    stored = true;
    refreshHeaders();
  };
  auto erase = [&](size_t first, size_t last) {
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(first), rows_.begin() + static_cast<std::ptrdiff_t>(last + 1));
    removeHeaders(headerRows_, first, last);
  };
  auto insert = [&](size_t first, size_t last) {
    // The same positions serve both lists: spans come in ascending order after the removals, so by
    // the time one is inserted the rows before it stand where `next` has them.
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(first), next.begin() + static_cast<std::ptrdiff_t>(first),
                 next.begin() + static_cast<std::ptrdiff_t>(last + 1));
    insertHeaders(headerRows_, rows_, first, last);
  };
  // Each span is a step the view sees; the last step of the update takes
  // the new rows whole rather than moving every row behind its span.
  auto removeSpans = [&](const std::vector<std::pair<size_t, size_t>>& spans, bool isLast) {
    // From the last span to the first, so the positions of those still waiting stay valid: with
    // [1, 1] and [4, 5], rows 4 and 5 go first and row 1 has not moved.
    for (auto span = spans.rbegin(); span != spans.rend(); ++span) {
      beginRemoveRows(QModelIndex(), static_cast<int>(span->first), static_cast<int>(span->second));
      // By now rows_ without this span has the length and the keys of `next`, so taking it whole
      // matches the removal announced to the view.
      if (isLast && span + 1 == spans.rend())
        take();
      else
        erase(span->first, span->second);
      endRemoveRows();
    }
  };
  auto insertSpans = [&](const std::vector<std::pair<size_t, size_t>>& spans) {
    for (size_t k = 0; k < spans.size(); ++k) {
      beginInsertRows(QModelIndex(), static_cast<int>(spans[k].first), static_cast<int>(spans[k].second));
      if (k + 1 == spans.size())
        take();
      else
        insert(spans[k].first, spans[k].second);
      endInsertRows();
    }
  };
  // Every row goes and every row comes: the view's cells are reused for the
  // new rows, where a reset would make them all again.
  bool replaced = false;
  auto replaceAll = [&] {
    // With either side empty, a remove or an insert would need the range 0 to -1, which Qt does
    // not accept; a reset covers it.
    if (rows_.empty() || next.empty()) {
      beginResetModel();
      take();
      endResetModel();
      return;
    }
    replaced = true;
    beginRemoveRows(QModelIndex(), 0, static_cast<int>(rows_.size()) - 1);
    // Cleared together, so a header lookup between the two steps finds none instead of a position
    // past the end.
    rows_.clear();
    headerRows_.clear();
    endRemoveRows();
    beginInsertRows(QModelIndex(), 0, static_cast<int>(next.size()) - 1);
    take();
    endInsertRows();
  };
  if (sameLayout) {
    // Only the changed rows are redrawn.
  } else if (rows_.empty() || forceReset_) {
    replaceAll();
  } else if (auto removal = matchRows(rows_, next)) {
    // The changed positions are wanted as places in the new rows: here `next` is the shorter list,
    // so the second of the pair; below it is the longer one, so the first.
    for (const auto& pair : removal->changed) changed.push_back(pair.second);
    removeSpans(ranges(removal->left), true);
  } else if (auto insertion = matchRows(next, rows_)) {
    for (const auto& pair : insertion->changed) changed.push_back(pair.first);
    insertSpans(ranges(insertion->left));
  } else if (auto both = diffRows(rows_, next)) {
    // Rows left and rows came (a full page that lost one brings the next in
    // at its end): removed from the end first, then inserted in order, so
    // the kept rows stand where `next` has them.
    changed = std::move(both->changed);
    // Rows a, b, c becoming a, c, d: [1, 1] is removed, leaving a, c, then [2, 2] is inserted from
    // `next`. The removal takes the new rows whole when nothing is to come.
    const auto came = ranges(both->inserted);
    removeSpans(ranges(both->removed), came.empty());
    insertSpans(came);
  } else {
    replaceAll();
  }
  // No step ran when the layout was the same, yet the rows must still move to the new list before
  // the old one is released.
  if (!stored) take();
  forceReset_ = false;
  for (const auto& span : ranges(changed)) emitChanged(span.first, span.second);
  if (!replaced && ledBefore && !rows_.empty() && rowKey(rows_.front()) != *ledBefore)
    for (size_t header : headerRows_) emitChanged(header, header, {HeightRole});

  // Rows that went away take their selection with them.
  std::set<std::string> kept;
  // A selected conversation that no longer has a row, because it left the list or its bundle
  // closed, is not carried over.
  for (const auto& row : rows_)
    if (auto* thread = threadOf(row); thread && contains(tableSelection_, *thread)) kept.insert(thread->id());
  if (kept != tableSelection_) setTableSelection(std::move(kept));
  isSyncing_ = false;
  // Needed even when the selection did not change, since the cursor also depends on the rows and
  // on the first conversation of held_.
  refreshCursorRow();
  // Sent last, when rows, selection and cursor agree again. A reset or a stepwise update does not
  // send it.
  if (replaced) Q_EMIT rowsReplaced();
}

void ThreadTableModel::refreshHeaders() {
  headerRows_.clear();
  for (size_t i = 0; i < rows_.size(); ++i)
    if (isHeader(rows_[i])) headerRows_.push_back(i);
}

// ---- Selection ----

std::optional<size_t> ThreadTableModel::rowOfID(const std::string& id) const {
  for (size_t i = 0; i < rows_.size(); ++i)
    if (auto* thread = threadOf(rows_[i]); thread && hasID(*thread, id)) return i;
  return std::nullopt;
}

std::vector<int> ThreadTableModel::selectedRows() const {
  std::vector<int> selected;
  if (tableSelection_.empty()) return selected;
  for (size_t i = 0; i < rows_.size(); ++i)
    if (auto* thread = threadOf(rows_[i]); thread && contains(tableSelection_, *thread)) selected.push_back(static_cast<int>(i));
  return selected;
}

void ThreadTableModel::syncSelection() {
  const std::set<std::string> multi = parent_.multiSelection.get ? parent_.multiSelection.get() : std::set<std::string>();
  // Two or more ids take precedence over the single selection. Those without a row are left out of
  // the table's selection, but the parent's set is not touched.
  if (multi.size() >= 2) {
    std::set<std::string> wanted;
    for (const auto& row : rows_)
      if (auto* thread = threadOf(row); thread && multi.count(thread->id())) wanted.insert(thread->id());
    if (wanted != tableSelection_) {
      isSyncing_ = true;
      setTableSelection(std::move(wanted));
      isSyncing_ = false;
    }
    return;
  }
  const auto selection = parent_.selection.get ? parent_.selection.get() : std::nullopt;
  if (selection) {
    const std::string* bundle = bundleOf_.keyOf(*selection);
    if (bundle && !expandedBundles_.count(*bundle)) {
      // The selected conversation gets a row: its bundle opens.
      expandedBundles_.insert(*bundle);
      // `bundle` points into bundleOf_, which this rebuild rewrites, so it must not be read
      // afterwards. The row is looked up below, once the bundle is open.
      apply(parent_.threads);
    }
  }
  const std::optional<size_t> position = selection ? rowOfID(*selection) : std::nullopt;
  const std::vector<int> selected = selectedRows();
  if (!position) {
    // Nothing selected has a row: the table's selection goes too.
    if (!selected.empty()) {
      isSyncing_ = true;
      setTableSelection({});
      isSyncing_ = false;
    }
    return;
  }
  const int row = static_cast<int>(*position);
  if (!selected.empty() && selected.front() == row) return;
  // The model moved the selection (j, k, the next conversation after a
  // move): a Shift-click extends from here, not from the row clicked last.
  anchor_ = threadOf(rows_[row])->id();
  isSyncing_ = true;
  setTableSelection({*selection});
  isSyncing_ = false;
  // A row right under a header is revealed together with it: row 1 below header 0 gives (0, 1),
  // while a row elsewhere gives itself twice.
  Q_EMIT revealRequested(row > 0 && isHeader(rows_[row - 1]) ? row - 1 : row, row);
}

void ThreadTableModel::setTableSelection(std::set<std::string> ids) {
  if (ids == tableSelection_) return;
  // The ids found on one side only are those to redraw: from {a, b} to {b, c} they are a and c,
  // and b is left alone.
  std::set<std::string> flipped;
  std::set_symmetric_difference(ids.begin(), ids.end(), tableSelection_.begin(), tableSelection_.end(),
                                std::inserter(flipped, flipped.end()));
  // Stored before the signals, because data() reads it when the view asks for IsSelectedRole.
  tableSelection_ = std::move(ids);
  for (size_t i = 0; i < rows_.size(); ++i)
    if (auto* thread = threadOf(rows_[i]); thread && contains(flipped, *thread)) emitChanged(i, i, {IsSelectedRole});
  refreshCursorRow();
  selectionDidChange();
}

std::optional<size_t> ThreadTableModel::keyboardCursorRow() const {
  return cursorKey_ ? rowOfKey(*cursorKey_) : std::nullopt;
}

std::optional<size_t> ThreadTableModel::rowOfKey(const std::string& key) const {
  for (size_t i = 0; i < rows_.size(); ++i)
    if (rowKey(rows_[i]) == key) return i;
  return std::nullopt;
}

void ThreadTableModel::refreshCursorRow() {
  std::optional<std::string> key;
  // With nothing selected the cursor marks the list's first conversation, or its bundle while that
  // is closed. This need not be the table's first conversation row, as pinned conversations may be
  // shown above it.
  if (tableSelection_.empty() && held_ && !held_->empty()) {
    const ThreadSummary* first = &held_->front();
    const std::string* bundle = bundleOf_.keyOf(first);
    for (size_t i = 0; i < rows_.size() && !key; ++i) {
      auto* closed = bundleIn(rows_[i]);
      if (threadOf(rows_[i]) == first || (closed && !closed->isExpanded && bundle && closed->key == *bundle))
        key = rowKey(rows_[i]);
    }
  }
  if (key == cursorKey_) return;
  // cursorKey_ changes before the signals, since data() compares against it. A key whose row has
  // gone is skipped.
  const std::optional<std::string> was = std::exchange(cursorKey_, key);
  for (const auto& changed : {was, key})
    if (auto row = changed ? rowOfKey(*changed) : std::nullopt) emitChanged(*row, *row, {IsKeyboardCursorRole});
}

void ThreadTableModel::selectionDidChange() {
  if (isSyncing_) return;
  std::vector<std::string> ids;
  for (int row : selectedRows()) {
    std::string id = threadOf(rows_[row])->id();
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(std::move(id));
  }
  // One or none selected: the parent's set is emptied and its single selection written unless it
  // already holds that value. Two or more do the reverse below, so the parent does not keep both.
  if (ids.size() < 2) {
    if (parent_.multiSelection.get && !parent_.multiSelection.get().empty() && parent_.multiSelection.set)
      parent_.multiSelection.set({});
    std::optional<std::string> first = ids.empty() ? std::nullopt : std::optional<std::string>(ids.front());
    if (parent_.selection.set && (!parent_.selection.get || parent_.selection.get() != first)) parent_.selection.set(first);
    return;
  }
  if (parent_.multiSelection.set) parent_.multiSelection.set(std::set<std::string>(ids.begin(), ids.end()));
  if (parent_.selection.get && parent_.selection.get() && parent_.selection.set) parent_.selection.set(std::nullopt);
}

void ThreadTableModel::clickRow(int row, int modifiers) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  if (modifiers < 0) modifiers = static_cast<int>(QGuiApplication::keyboardModifiers());
  if (auto* bundle = bundleIn(rows_[row])) {
    // The key is passed as a copy: toggleBundle replaces the rows, and with them the bundle read
    // here.
    toggleBundle(qs(bundle->key));
    return;
  }
  const ThreadSummary* thread = threadOf(rows_[row]);
  if (!thread) return;
  const std::string id = thread->id();
  // The anchor stays put, so a second Shift-click measures from the same place: anchor 2, click 5
  // gives rows 2 to 5, then click 1 gives 1 to 2. Headers and bundles in between add nothing, and
  // an anchor without a row falls through to the click handling below.
  if (modifiers & Qt::ShiftModifier && anchor_) {
    if (auto from = rowOfID(*anchor_)) {
      std::set<std::string> range;
      const size_t low = std::min<size_t>(*from, row), high = std::max<size_t>(*from, row);
      for (size_t i = low; i <= high; ++i)
        if (auto* each = threadOf(rows_[i])) range.insert(each->id());
      setTableSelection(std::move(range));
      return;
    }
  }
  anchor_ = id;
  if (modifiers & Qt::ControlModifier) {
    std::set<std::string> ids = tableSelection_;
    if (!ids.erase(id)) ids.insert(id);
    setTableSelection(std::move(ids));
    return;
  }
  setTableSelection({id});
}

void ThreadTableModel::step(int offset, bool extend) {
  const std::vector<int> selected = selectedRows();
  // With no selection a step down starts above the first row and a step up below the last, so the
  // first move lands on row 0 or on the last row. Otherwise it starts from the selection's end in
  // that direction.
  int row = selected.empty() ? (offset > 0 ? -1 : static_cast<int>(rows_.size()))
                             : (offset > 0 ? selected.back() : selected.front());
  for (row += offset; row >= 0 && row < static_cast<int>(rows_.size()); row += offset) {
    const ThreadSummary* thread = threadOf(rows_[row]);
    // Headers and bundles are passed over, and running past either end changes nothing.
    if (!thread) continue;
    std::set<std::string> ids = extend ? tableSelection_ : std::set<std::string>();
    ids.insert(thread->id());
    // Extending keeps the anchor for a later Shift-click.
    if (!extend) anchor_ = thread->id();
    setTableSelection(std::move(ids));
    Q_EMIT revealRequested(row > 0 && isHeader(rows_[row - 1]) ? row - 1 : row, row);
    return;
  }
}

void ThreadTableModel::toggleBundle(const QString& key) {
  const std::string bundle = key.toStdString();
  // The key begins with the section title, so a bundle opened under "Today" is closed again once
  // its conversations move to another section.
  if (!expandedBundles_.erase(bundle)) expandedBundles_.insert(bundle);
  // Opening a bundle of three under a leading header makes the new rows three longer: matchRows
  // leaves positions 2, 3, 4 to insert and reports the bundle row at 1 as changed.
  apply(parent_.threads);
}

// ---- Keys, paging and actions ----

bool ThreadTableModel::handleKey(int key, int modifiers, const QString& text) {
  // Other flags, such as the keypad one, are masked out so they do not spoil the comparisons.
  const int held = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  if ((key == Qt::Key_Menu && held == 0) || (key == Qt::Key_F10 && held == Qt::ShiftModifier)) {
    const std::vector<int> selected = selectedRows();
    // The menu opens on the anchor when it is still selected, else on the first selected row;
    // without a selection the key is swallowed.
    std::optional<size_t> row = anchor_ ? rowOfID(*anchor_) : std::nullopt;
    if (row && std::find(selected.begin(), selected.end(), static_cast<int>(*row)) == selected.end()) row.reset();
    if (!row && !selected.empty()) row = static_cast<size_t>(selected.front());
    if (row) Q_EMIT menuRequested(static_cast<int>(*row));
    return true;
  }
  const bool arrow = key == Qt::Key_Down || key == Qt::Key_Up;
  // Shift is not in the test, so shifted characters are offered too. Arrows go to the parent as j
  // and k first, and the table steps by itself when that is declined.
  if (!(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
    auto offer = [this](const std::string& characters) {
      return !characters.empty() && parent_.onKey && parent_.onKey(characters);
    };
    if (key == Qt::Key_Down && offer("j")) return true;
    if (key == Qt::Key_Up && offer("k")) return true;
    if (offer(text.toStdString())) return true;
  }
  if (!arrow) return false;
  // The table's own navigation.
  step(key == Qt::Key_Down ? 1 : -1, modifiers & Qt::ShiftModifier);
  return true;
}

void ThreadTableModel::cellShown(int row) {
  // With 100 rows, row 60 and those after it ask for more; with 40 or fewer, each row does. Each
  // such call queues its own request.
  if (row < static_cast<int>(rows_.size()) - kNearEndRows) return;
  // Never while the view is building a cell: the list must not change under it.
  QMetaObject::invokeMethod(
      this, [this] {
        // parent_ is read when the queued call runs, so the callback is that of the latest value.
        if (parent_.onNearEnd) parent_.onNearEnd();
      },
      Qt::QueuedConnection);
}

const ThreadSummary* ThreadTableModel::threadAt(int row) const {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return nullptr;
  return threadOf(rows_[row]);
}

void ThreadTableModel::perform(int row, const QString& action) {
  const ThreadSummary* thread = threadAt(row);
  auto id = Commands::named(action.toStdString());
  // A row's buttons act on its conversation, never on the application.
  if (!thread || !id || !Commands::actsOnConversation(*id) || !parent_.onAction) return;
  const ThreadSummary copy = *thread;  // the action may change the list
  parent_.onAction(CommandCall::plain(*id), copy);
}

void ThreadTableModel::copyCode(int row) {
  const ThreadSummary* thread = threadAt(row);
  if (!thread || !parent_.onAction) return;
  if (auto code = ThreadRowTexts::code(*thread, clock_())) {
    const ThreadSummary copy = *thread;
    parent_.onAction(CommandCall::copyCode(*code), copy);
  }
}

void ThreadTableModel::archiveBundle(int row) {
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  auto* bundle = bundleIn(rows_[row]);
  if (!bundle) return;
  // A later bundle with this key starts closed. The rows themselves stay as they are until the
  // next rebuild.
  expandedBundles_.erase(bundle->key);
  // Copied out first, as the callback may replace the list the bundle points into.
  std::vector<ThreadSummary> threads;
  for (const auto* thread : bundle->threads) threads.push_back(*thread);
  if (parent_.onArchiveBundle) parent_.onArchiveBundle(threads);
}

// ---- Geometry ----

double ThreadTableModel::rowTop(int row) const {
  if (row <= 0) return 0;
  const double height = isCompact_ ? 56 : 76;
  // Counts the headers strictly above `row`. `row` may equal the row count, which gives the height
  // of the whole table.
  const size_t headersBefore =
      static_cast<size_t>(std::lower_bound(headerRows_.begin(), headerRows_.end(), static_cast<size_t>(row)) - headerRows_.begin());
  // Each row is first counted as a plain one, then headers are corrected. Headers at 0 and 4, not
  // compact, row 5: 5 * 76 = 380, less 2 * 32 = 316, less 14 for the shorter leading header = 302,
  // which is 30 + 3 * 76 + 44.
  double top = row * height + static_cast<double>(headersBefore) * (kHeaderHeight - height);
  if (headersBefore > 0 && headerRows_.front() == 0) top -= kHeaderHeight - kFirstHeaderHeight;
  return top;
}

QVariantMap ThreadTableModel::floatingHeader(double y) const {
  // The last header whose top is at or above y.
  auto after = std::upper_bound(headerRows_.begin(), headerRows_.end(), y,
                                [this](double top, size_t row) { return top < rowTop(static_cast<int>(row)); });
  if (after == headerRows_.begin()) return {{"visible", false}};
  const size_t row = *(after - 1);
  const auto* header = row < rows_.size() ? std::get_if<ThreadTable::Header>(&rows_[row]) : nullptr;
  if (!header) return {{"visible", false}};
  const double height = row == 0 ? kFirstHeaderHeight : kHeaderHeight;
  double offset = 0;
  // The next header pushes this one up as it arrives. With headers at 0 and 4 the second has its
  // top at 258: at y = 200 the offset is 0, at y = 240 it is 258 - 240 - 30 = -12, and at y = 258
  // the second header takes over.
  if (after != headerRows_.end()) offset = std::min(0.0, rowTop(static_cast<int>(*after)) - y - height);
  return {{"visible", true},
          {"title", qs(header->title)},
          {"height", height},
          {"offset", offset}};
}

// ---- The list model ----

int ThreadTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QHash<int, QByteArray> ThreadTableModel::roleNames() const {
  return {{KindRole, "kind"},
          {KeyRole, "key"},
          {HeightRole, "rowHeight"},
          {IsSelectedRole, "isSelected"},
          {InsetRole, "inset"},
          {TitleRole, "title"},
          {NameRole, "name"},
          {ShowsToRole, "showsTo"},
          {AvatarNameRole, "avatarName"},
          {AvatarEmailRole, "avatarEmail"},
          {CountRole, "count"},
          {SubjectRole, "subject"},
          {SnippetRole, "snippet"},
          {DateRole, "date"},
          {IsUnreadRole, "isUnread"},
          {IsStarredRole, "isStarred"},
          {CodeRole, "code"},
          {GlyphsRole, "glyphs"},
          {HoverButtonsRole, "hoverButtons"},
          {HasBadgeRole, "hasBadge"},
          {BadgeLightRole, "badgeLight"},
          {BadgeDarkRole, "badgeDark"},
          {BadgeHelpRole, "badgeHelp"},
          {BadgeAccessibleRole, "badgeAccessible"},
          {SummaryRole, "summary"},
          {IsExpandedRole, "isExpanded"},
          {ArchiveHelpRole, "archiveHelp"},
          {AccessibleNameRole, "accessibleName"},
          {AccessibleValueRole, "accessibleValue"},
          {IsKeyboardCursorRole, "isKeyboardCursor"}};
}

QVariant ThreadTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
  const size_t row = static_cast<size_t>(index.row());
  const TableRow& value = rows_[row];
  namespace texts = ThreadRowTexts;
  // Answered the same way for the three kinds of row; the rest depends on the kind, and a role
  // that a kind does not have yields an empty value.
  switch (role) {
    case KeyRole: return qs(rowKey(value));
    case HeightRole: return rowHeight(rows_, row, isCompact_);
    case IsKeyboardCursorRole: return cursorKey_ && rowKey(value) == *cursorKey_;
  }

  if (auto* header = std::get_if<ThreadTable::Header>(&value)) {
    switch (role) {
      case KindRole: return QStringLiteral("header");
      case TitleRole:
      case AccessibleNameRole: return qs(header->title);
      default: return {};
    }
  }

  if (auto* bundle = bundleIn(value)) {
    const ThreadSummary& first = *bundle->threads.front();
    switch (role) {
      case KindRole: return QStringLiteral("bundle");
      case NameRole: return qs(bundle->sender.displayName());
      case AvatarNameRole: return qs(bundle->sender.name);
      case AvatarEmailRole: return qs(bundle->sender.email);
      case CountRole: return QString::number(bundle->threads.size());
      case SubjectRole: return qs(texts::subjectText(first.subject));
      case DateRole: return qs(texts::dateText(first.date, clock_(), calendar_()));
      case IsUnreadRole: return texts::unreadCount(*bundle) >= 1;
      case SummaryRole: return qs(texts::bundleSummary(*bundle));
      case IsExpandedRole: return bundle->isExpanded;
      case ArchiveHelpRole: return qs(texts::bundleArchiveHelp(*bundle));
      case AccessibleNameRole: return qs(texts::bundleAccessibleLabel(*bundle));
      case AccessibleValueRole: return qs(texts::bundleAccessibleValue(*bundle));
      case IsSelectedRole: return false;
      case InsetRole: return 0.0;
      default: return {};
    }
  }

  const ThreadSummary& thread = *threadOf(value);
  const bool recipients = parent_.showsRecipients;
  auto badge = parent_.accountBadges.find(thread.accountID);
  const bool hasBadge = badge != parent_.accountBadges.end();
  switch (role) {
    case KindRole: return QStringLiteral("thread");
    case IsSelectedRole: return contains(tableSelection_, thread);
    case InsetRole: {
      // The lookup goes by address, which works because rows and bundleOf_ come from one build.
      // Pinned conversations are in no bundle and get no inset.
      const std::string* bundle = bundleOf_.keyOf(&thread);
      return bundle && expandedBundles_.count(*bundle) ? kBundleInset : 0.0;
    }
    case NameRole: return qs(texts::nameText(thread, recipients));
    case ShowsToRole: return recipients;
    case AvatarNameRole: return qs(texts::avatarAddress(thread, recipients).name);
    case AvatarEmailRole: return qs(texts::avatarAddress(thread, recipients).email);
    case CountRole: return qs(texts::countText(thread, isCompact_));
    case SubjectRole: return qs(texts::subjectText(thread.subject));
    case SnippetRole: return qs(texts::snippetText(thread));
    case DateRole: return qs(texts::dateText(thread.date, clock_(), calendar_()));
    case IsUnreadRole: return thread.isUnread;
    case IsStarredRole: return thread.isStarred;
    case CodeRole: {
      auto code = texts::code(thread, clock_());
      return code ? qs(*code) : QString();
    }
    case GlyphsRole: {
      QVariantList glyphs;
      for (const auto& glyph : texts::glyphs(thread, parent_.pinnedIDs.count(thread.id()) > 0))
        glyphs.append(QVariantMap{{"symbol", qs(glyph.symbol)},
                                  {"points", glyph.points},
                                  {"medium", glyph.medium},
                                  {"starTint", glyph.starTint}});
      return glyphs;
    }
    case HoverButtonsRole: {
      QVariantList buttons;
      // The action leaves as its raw name; perform() turns the name back into a command.
      for (const auto& button : texts::hoverButtons(thread, parent_.showsInboxAction))
        buttons.append(QVariantMap{{"symbol", qs(button.symbol)},
                                   {"starTint", button.starTint},
                                   {"label", qs(button.label)},
                                   {"action", qs(std::string(rawValue(button.action)))}});
      return buttons;
    }
    case HasBadgeRole: return hasBadge;
    case BadgeLightRole: return hasBadge ? badge->second.color.light : QColor(Qt::transparent);
    case BadgeDarkRole: return hasBadge ? badge->second.color.dark : QColor(Qt::transparent);
    case BadgeHelpRole:
      return qs(texts::badgeHelp(hasBadge ? std::optional<std::string>(badge->second.name) : std::nullopt));
    case BadgeAccessibleRole:
      return qs(texts::badgeAccessibleLabel(hasBadge ? std::optional<std::string>(badge->second.name) : std::nullopt));
    case AccessibleNameRole: return qs(texts::accessibleLabel(thread, clock_(), calendar_()));
    case AccessibleValueRole: return qs(texts::accessibleValue(thread));
    default: return {};
  }
}

void ThreadTableModel::emitChanged(size_t first, size_t last, const QList<int>& roles) {
  // `last` is included, and both are positions in rows_ as it stands, so new rows must be stored
  // before this is called.
  Q_EMIT dataChanged(index(static_cast<int>(first)), index(static_cast<int>(last)), roles);
}

}  // namespace quillmere
