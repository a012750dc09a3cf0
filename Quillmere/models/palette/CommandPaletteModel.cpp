/*
 * Keeps the palette's full list between keystrokes and shows a filtered view of it. A change in
 * the model runs rebuild, which takes a new snapshot, list and lower-cased titles and ends in
 * refilter; a change of the query runs refilter alone. The rows are raw pointers into all_ and
 * search_, so new rows must be shown before the commands behind the old ones are freed.
 */
#include "models/palette/CommandPaletteModel.h"

#include <algorithm>
#include <utility>

#include <QPointer>

#include "base/Unicode.h"
#include "models/app/AppModel.h"
#include "models/palette/CommandPalette.h"

namespace quillmere {

CommandPaletteModel::CommandPaletteModel(QObject* parent) : QObject(parent) {}

CommandPaletteModel::CommandPaletteModel(AppModel* app, QObject* parent) : QObject(parent) { setApp(app); }

void CommandPaletteModel::setApp(AppModel* app) {
  if (app_ == app) return;
  // Otherwise the old model's changes would go on rebuilding the list.
  if (app_) disconnect(app_, nullptr, this, nullptr);
  app_ = app;
  context_.reset();
  if (app) {
    // The settings request may come after the palette is gone.
    QPointer<CommandPaletteModel> self(this);
    context_ = std::make_shared<const PaletteContext>(PaletteContext{app, [self] {
                                                         if (self) Q_EMIT self->settingsRequested();
                                                       }});
  }
  if (app) {
    // Everything the list reads of the model.
    for (auto signal : {&AppModel::openThreadChanged, &AppModel::userFoldersChanged, &AppModel::accountsChanged,
                        &AppModel::accountFilterChanged, &AppModel::unreadOnlyChanged, &AppModel::isTriagingChanged,
                        &AppModel::pinnedIDsChanged, &AppModel::followUpsChanged})
      connect(app, signal, this, &CommandPaletteModel::rebuild);
  }
  rebuild();
  Q_EMIT appChanged();
}

void CommandPaletteModel::setQuery(const QString& query) {
  if (query_ == query) return;
  query_ = query;
  Q_EMIT queryChanged();
  refilter();
  setHighlighted(0);
}

// Takes any position unchecked; runHighlighted does the range check.
void CommandPaletteModel::setHighlighted(int position) {
  if (highlighted_ == position) return;
  highlighted_ = position;
  Q_EMIT highlightedChanged();
}

void CommandPaletteModel::highlightNext() {
  // An empty list gives 0, not -1. A highlight left past the end comes back at once: 5 in a list
  // of three becomes min(6, 2) = 2.
  const int last = std::max(0, rows_.count() - 1);
  setHighlighted(std::min(highlighted_ + 1, last));
}

// Goes back one row at a time even from past the end: 5 in a list of three becomes 4, which still
// runs nothing.
void CommandPaletteModel::highlightPrevious() { setHighlighted(std::max(highlighted_ - 1, 0)); }

bool CommandPaletteModel::runHighlighted() {
  if (highlighted_ < 0 || highlighted_ >= rows_.count() || !app_) return false;
  // Closing may end this view model; the command and its context live on.
  const auto run = commands()[static_cast<size_t>(highlighted_)]->run;
  const QPointer<CommandPaletteModel> self(this);
  app_->setIsPaletteOpen(false);
  if (run) run();
  if (self) Q_EMIT commandRan();
  return true;
}

bool CommandPaletteModel::runRow(int position) {
  setHighlighted(position);
  return runHighlighted();
}

void CommandPaletteModel::close() {
  if (app_) app_->setIsPaletteOpen(false);
}

void CommandPaletteModel::rebuild() {
  std::vector<PaletteCommand> all;
  // Without a model the list stays empty, which clears the rows.
  if (app_ && context_) {
    state_ = PaletteState::of(*app_);
    all = CommandPalette::build(state_, context_);
  }
  // Must come before the list is moved into all_.
  foldedTitles_ = CommandPalette::foldedTitles(all, state_.calendar.localeID());
  // The rows point into the old list until they are shown anew.
  const std::vector<PaletteCommand> old = std::exchange(all_, std::move(all));
  refilter();
}

void CommandPaletteModel::refilter() {
  std::vector<const PaletteCommand*> rows;
  std::unique_ptr<PaletteCommand> search;
  const std::string text = Unicode::trimmingSpaces(query_.toStdString());
  if (text.empty()) {
    rows.reserve(all_.size());
    for (const auto& command : all_) rows.push_back(&command);
  } else if (app_ && context_) {
    for (size_t i : CommandPalette::matching(foldedTitles_, text, state_.calendar.localeID()))
      rows.push_back(&all_[i]);
    // Dates in the text count from this moment.
    state_.now = app_->now();
    bool first = false;
    search = std::make_unique<PaletteCommand>(CommandPalette::searchEntry(state_, text, context_, first));
    rows.insert(first ? rows.begin() : rows.end(), search.get());
  }
  // The old search entry is still alive here; the swap below hands it to the local pointer, which
  // frees it on return, after the rows have let go of it.
  rows_.show(std::move(rows));
  std::swap(search_, search);
}

AppModel* CommandPaletteModel::app() const { return app_; }

}  // namespace quillmere
