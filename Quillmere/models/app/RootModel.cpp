/*
 * Turns the application model's state and the widths the view reports into a layout, visible
 * columns and column widths. Each refresh method recomputes its part, compares it with the stored
 * state and signals only a difference. Layout and column changes lead on to refreshColumnWidths,
 * which may queue settlePanel; that writes the panel flag to the model, whose signal comes back
 * through threadAssistantChanged. The movesPanel_ flag tells this object's own writes from
 * everyone else's.
 */
#include "models/app/RootModel.h"

#include "models/app/AppModel.h"
#include "models/app/ListCount.h"
#include "models/app/OpenPanes.h"
#include "platform/Settings.h"

namespace quillmere {

RootModel::RootModel(QObject* parent) : QObject(parent) {
  // Connected before anything outside can connect, and Qt calls slots in connection order, so the
  // widths are already up to date when the view hears of a new layout or new columns.
  connect(this, &RootModel::columnsChanged, this, &RootModel::refreshColumnWidths);
  connect(this, &RootModel::layoutChanged, this, &RootModel::refreshColumnWidths);
}

RootModel::RootModel(AppModel* app, QObject* parent) : RootModel(parent) { setApp(app); }

void RootModel::setApp(AppModel* app) {
  if (app_ == app) return;
  if (app_) disconnect(app_, nullptr, this, nullptr);
  if (triageCounter_) disconnect(triageCounter_, nullptr, this, nullptr);
  app_ = app;
  // A panel closed for room belonged to the former model; the new one must not have its panel
  // opened on that account.
  panelClosedForRoom_ = false;
  triageCounter_ = app_ ? ListCounter::of(*app_) : nullptr;
  // Only read: the width the user drags to is not written back.
  listWidth_ = Settings::standard().number("listWidth", kDefaultListWidth);
  if (app_) {
    for (auto signal : {&AppModel::phaseChanged, &AppModel::isTriagingChanged, &AppModel::threadsChanged,
                        &AppModel::showsAssistantChanged, &AppModel::showsSubscriptionsChanged})
      connect(app_, signal, this, &RootModel::refreshLayout);
    connect(triageCounter_, &ListCounter::counted, this, &RootModel::refreshLayout);
    connect(app_, &AppModel::folderSheetChanged, this, &RootModel::refreshFolderSheet);
    connect(app_, &AppModel::isSidebarVisibleChanged, this, &RootModel::followSidebarVisibility);
    connect(app_, &AppModel::showsThreadAssistantChanged, this, &RootModel::threadAssistantChanged);
    for (auto signal : {&AppModel::openThreadChanged, &AppModel::composerChanged})
      connect(app_, signal, this, &RootModel::refreshColumnWidths);
    if (!app_->isSidebarVisible()) followSidebarVisibility();
  }
  Q_EMIT appChanged();
  refreshLayout();
  refreshFolderSheet();
  // Needed even when the layout stayed the same, since the new model may want the panel or the
  // list width may differ.
  refreshColumnWidths();
}

// The signal is shared with the computed widths: it is sent once for the split width itself, and
// again by refreshColumnWidths if the columns move.
void RootModel::setSplitWidth(double width) {
  if (splitWidth_ == width) return;
  splitWidth_ = width;
  Q_EMIT columnWidthsChanged();
  refreshColumnWidths();
}

void RootModel::setDetailMinimumWidth(double width) {
  if (detailMinimumWidth_ == width) return;
  detailMinimumWidth_ = width;
  Q_EMIT columnWidthsChanged();
  refreshColumnWidths();
}

void RootModel::setDetailFloorWidth(double width) {
  if (detailFloorWidth_ == width) return;
  detailFloorWidth_ = width;
  Q_EMIT columnWidthsChanged();
  refreshColumnWidths();
}

bool RootModel::wantsPanel() const {
  return app_ && layout_ == Layout::threeColumns && OpenPanes::presentsThreadAssistant(*app_);
}

// Taking the panel as a parameter lets settlePanel ask what the widths would be with the panel
// open while it is still closed.
ColumnWidths RootModel::widthsFor(bool panel) const {
  // Without the panel the window's least width leaves the reader its floor.
  return columnWidths(splitWidth_, detailMinimumWidth_, panel ? detailFloorWidth_ : 0, listWidth_, sidebarShown(),
                      listShown(), panel);
}

// Until the view has reported a width, nothing counts as crowded.
bool RootModel::panelCrowded() const { return panelShown() && splitWidth_ > 0 && columnWidths_.detailShort; }

void RootModel::refreshColumnWidths() {
  const ColumnWidths widths = widthsFor(wantsPanel());
  if (widths != columnWidths_) {
    // Compared before the assignment overwrites the old widths.
    const bool folded = widths.sidebarFolded != columnWidths_.sidebarFolded;
    columnWidths_ = widths;
    Q_EMIT columnWidthsChanged();
    if (folded) Q_EMIT sidebarFoldedChanged();
  }
  // Stands outside the comparison above: while the panel is closed the floor does not enter the
  // widths, so a floor falling from 473 to 250 changes none of them, yet may make room for the
  // panel. The flag keeps it to one queued call.
  if ((panelCrowded() || panelClosedForRoom_) && !settlesPanel_) {
    settlesPanel_ = true;
    // On the next turn: the view sets what this is decided on while it lays
    // the columns out, and the panel must not come and go in between.
    QMetaObject::invokeMethod(this, &RootModel::settlePanel, Qt::QueuedConnection);
  }
}

void RootModel::settlePanel() {
  settlesPanel_ = false;
  if (!app_) return;
  bool shows;
  // Decided on the state of this turn, not the one that queued it. In a split 1020 wide, a floor
  // of 473 closes the panel; once the docked reply is gone and the floor is 250, the panel opens
  // again.
  if (panelCrowded()) {
    panelClosedForRoom_ = true;
    shows = false;
  } else if (panelClosedForRoom_ && !app_->showsThreadAssistant() && layout_ == Layout::threeColumns &&
             splitWidth_ > 0 && detailFloorWidth_ > 0 && !widthsFor(true).detailShort) {
    // The reader is laid out (it has a floor) and has its room beside the panel.
    panelClosedForRoom_ = false;
    shows = true;
  } else {
    return;
  }
  // The model signals during the write. Without this flag, closing for room would pass for the
  // user's choice and the panel would not return.
  movesPanel_ = true;
  app_->setShowsThreadAssistant(shows);
  movesPanel_ = false;
}

void RootModel::threadAssistantChanged() {
  // Someone else opened or closed the panel: theirs is the last word.
  if (!movesPanel_) panelClosedForRoom_ = false;
  refreshColumnWidths();
  if (!movesPanel_ && app_ && app_->showsThreadAssistant()) Q_EMIT panelOpenedByUser();
}

QString RootModel::detailName() const {
  switch (detail_) {
    case Detail::reader: return QStringLiteral("reader");
    case Detail::assistant: return QStringLiteral("assistant");
    case Detail::subscriptions: return QStringLiteral("subscriptions");
  }
  return QStringLiteral("reader");
}

void RootModel::refreshLayout() {
  Layout layout = Layout::onboarding;
  Detail detail = Detail::reader;
  QString subtitle;
  if (app_ && app_->phase() == AppModel::Phase::main) {
    // The order is the precedence: triage hides both side panes, and with both of their flags set
    // the assistant wins.
    if (app_->isTriaging()) {
      layout = Layout::triage;
      // The counter's signal runs this method again, so a count that arrives later still reaches
      // the subtitle.
      triageCounter_->count();  // all of the list, not only its rows
      const int left = triageCounter_->value();
      subtitle = left == 0 ? QStringLiteral("All done") : QString::number(left) + QStringLiteral(" left");
    } else if (app_->showsAssistant()) {
      layout = Layout::twoColumns;
      detail = Detail::assistant;
    } else if (app_->showsSubscriptions()) {
      layout = Layout::twoColumns;
      detail = Detail::subscriptions;
    } else {
      layout = Layout::threeColumns;
    }
  }
  if (layout != layout_ || detail != detail_) {
    // Taken before layout_ changes, as listShown depends on it. Going from three columns to the
    // assistant hides the list although columns_ stays the same, so columnsChanged must be sent
    // for it.
    const bool listWas = listShown();
    layout_ = layout;
    detail_ = detail;
    Q_EMIT layoutChanged();
    if (listWas != listShown()) Q_EMIT columnsChanged();
  }
  if (subtitle != triageSubtitle_) {
    triageSubtitle_ = std::move(subtitle);
    Q_EMIT triageSubtitleChanged();
  }
}

void RootModel::refreshFolderSheet() {
  // An empty id stands for no sheet.
  QString id = app_ && app_->folderSheet() ? QString::fromStdString(app_->folderSheet()->id()) : QString();
  if (id == folderSheetID_) return;
  folderSheetID_ = std::move(id);
  Q_EMIT folderSheetChanged();
}

void RootModel::followSidebarVisibility() {
  if (!app_) return;
  if (app_->isSidebarVisible()) {
    setColumns(Columns::all);
  } else {
    // Asks the model and not layout_, because setApp calls this before refreshLayout.
    const bool sidePane = app_->showsAssistant() || app_->showsSubscriptions();
    setColumns(sidePane ? Columns::detailOnly : Columns::doubleColumn);
  }
}

void RootModel::setColumns(Columns columns) {
  if (columns == columns_) return;
  // Stored before the model is written, since that write comes back here through
  // followSidebarVisibility. Setting automatic on a hidden sidebar writes true, which calls
  // setColumns with all; the flags then agree and it ends.
  columns_ = columns;
  Q_EMIT columnsChanged();
  if (app_ && app_->isSidebarVisible() != sidebarShown()) app_->setIsSidebarVisible(sidebarShown());
}

void RootModel::toggleSidebar() {
  // Tested first, because a folded sidebar still counts as shown.
  if (sidebarFolded()) {
    if (app_) app_->setShowsThreadAssistant(false);
  } else if (sidebarShown()) {
    setColumns(layout_ == Layout::twoColumns ? Columns::detailOnly : Columns::doubleColumn);
  } else {
    setColumns(Columns::all);
  }
}

bool RootModel::keyboardStaysAfterCommand(bool inField, bool placedByCommand, bool inMessageBeingWritten) const {
  return inField && (placedByCommand || inMessageBeingWritten);
}

void RootModel::dismissAddAccount() {
  // finishAddingAccount can also take the model to its main phase, so a dismissal with no account
  // being added must not call it.
  if (app_ && app_->isAddingAccount()) app_->finishAddingAccount();
}

// Defined here because QPointer needs the complete AppModel, which the header only declares.
AppModel* RootModel::app() const { return app_; }

}  // namespace quillmere
