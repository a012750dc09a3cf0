/*
 * Keeps the command palette's query, its matching commands and the highlighted row, and offers the
 * commands to the view as maps of strings. A new query or a change in the application model leads
 * to rebuild(), which replaces commands_ and rows_ together, so that a row's position is also its
 * command's index. Running a row goes through that index and closes the palette before the command
 * runs.
 */
#include "models/CommandPaletteModel.h"

#include <algorithm>
#include <utility>

#include "models/CommandPalette.h"

namespace quillmere {

CommandPaletteModel::CommandPaletteModel(QObject* parent) : QObject(parent) {}

CommandPaletteModel::CommandPaletteModel(AppModel* app, std::shared_ptr<PaletteTarget> target, QObject* parent)
    : QObject(parent), target_(std::move(target)), ownsTarget_(false) {
  setApp(app);
}

void CommandPaletteModel::setApp(AppModel* app) {
  if (app_ == app) return;
  // Without this, signals of the previous model would still rebuild the list.
  if (app_) disconnect(app_, nullptr, this, nullptr);
  app_ = app;
  // A target handed to the constructor stays across models. An owned one is bound to a single
  // model, so it is replaced with it.
  if (ownsTarget_) {
    target_.reset();
    if (app) {
      // The settings request may come after the palette is gone.
      QPointer<CommandPaletteModel> self(this);
      target_ = std::make_shared<AppModelPaletteTarget>(*app, [self] {
        if (self) Q_EMIT self->settingsRequested();
      });
    }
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
  rebuild();
  // The highlight moves after the rebuild, so whoever hears highlightedChanged already finds the
  // new rows.
  setHighlighted(0);
}

void CommandPaletteModel::setHighlighted(int position) {
  if (highlighted_ == position) return;
  highlighted_ = position;
  Q_EMIT highlightedChanged();
}

void CommandPaletteModel::highlightNext() {
  // An empty list gives 0 rather than -1, so the highlight never turns negative here. A highlight
  // left beyond a shorter list is pulled back to the last row.
  const int last = std::max(0, static_cast<int>(commands_.size()) - 1);
  setHighlighted(std::min(highlighted_ + 1, last));
}

void CommandPaletteModel::highlightPrevious() { setHighlighted(std::max(highlighted_ - 1, 0)); }

bool CommandPaletteModel::runHighlighted() {
  // The highlight may lie outside the list: rebuild() leaves it in place when the list shrinks,
  // and runRow() passes on whatever position it gets.
  if (highlighted_ < 0 || highlighted_ >= static_cast<int>(commands_.size()) || !target_) return false;
  // Closing may end this view model; the command and its target live on.
  const auto run = commands_[static_cast<size_t>(highlighted_)].run;
  const auto target = target_;
  target->closePalette();
  if (run) run();
  return true;
}

bool CommandPaletteModel::runRow(int position) {
  setHighlighted(position);
  return runHighlighted();
}

void CommandPaletteModel::close() {
  if (target_) target_->closePalette();
}

void CommandPaletteModel::rebuild() {
  if (app_ && target_) {
    // The target goes along because the commands act on it when run; without a model or a target
    // the list is empty.
    commands_ = CommandPalette::commands(PaletteState::of(*app_), query_.toStdString(), target_);
  } else {
    commands_.clear();
  }
  QVariantList rows;
  rows.reserve(static_cast<qsizetype>(commands_.size()));
  for (const auto& command : commands_) {
    rows.append(QVariantMap{{QStringLiteral("id"), QString::fromStdString(command.id)},
                            {QStringLiteral("title"), QString::fromStdString(command.title)},
                            {QStringLiteral("symbol"), QString::fromStdString(command.symbol)},
                            {QStringLiteral("shortcut"), QString::fromStdString(command.shortcut.value_or(""))}});
  }
  rows_ = std::move(rows);
  Q_EMIT rowsChanged();
}

}  // namespace quillmere
