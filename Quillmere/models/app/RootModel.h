#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "models/app/ColumnWidths.h"
#include "models/app/ListCount.h"

namespace quillmere {

class AppModel;

// What the main window's root view lays out: onboarding or the workspace;
// in the workspace the reader alone while triaging, three columns (sidebar,
// list, reader) or two (sidebar and the assistant or subscriptions pane);
// which columns are visible; and which sheet is up.
//
// Beside the reader stands the conversation's assistant panel while the
// model wants it (AppModel::showsThreadAssistant). When even the folded
// sidebar and the panel at its least width leave the reader short of its
// floor (a docked reply in a narrow window), the panel closes; once the
// room is back it opens again, unless the model's flag was changed by
// anyone else meanwhile (the user closing or opening it).
//
// The visible columns and AppModel::isSidebarVisible are kept in step
// without a loop: a change of the model property sets the columns, a change
// of the columns (also from the split view's own control) writes the model
// property only when it differs.
//
// Main thread only; the application model must outlive it.
class RootModel : public QObject {
  Q_OBJECT
  Q_MOC_INCLUDE("models/app/AppModel.h")
  Q_PROPERTY(quillmere::AppModel* app READ app WRITE setApp NOTIFY appChanged)
  Q_PROPERTY(Layout layout READ layout NOTIFY layoutChanged)
  Q_PROPERTY(Detail detail READ detail NOTIFY layoutChanged)
  // The same for QML, whose enumerations must start with a capital.
  Q_PROPERTY(bool showsOnboarding READ showsOnboarding NOTIFY layoutChanged)
  Q_PROPERTY(bool showsTriage READ showsTriage NOTIFY layoutChanged)
  Q_PROPERTY(bool showsColumns READ showsColumns NOTIFY layoutChanged)
  Q_PROPERTY(QString detailName READ detailName NOTIFY layoutChanged)
  Q_PROPERTY(QString triageSubtitle READ triageSubtitle NOTIFY triageSubtitleChanged)
  Q_PROPERTY(Columns columns READ columns WRITE setColumns NOTIFY columnsChanged)
  Q_PROPERTY(bool sidebarShown READ sidebarShown NOTIFY columnsChanged)
  Q_PROPERTY(bool listShown READ listShown NOTIFY columnsChanged)
  Q_PROPERTY(double listWidth READ listWidth CONSTANT)
  // The split view's width and what its detail column needs, from the view;
  // the sidebar's and the list's widths that follow (ColumnWidths.h).
  Q_PROPERTY(double splitWidth READ splitWidth WRITE setSplitWidth NOTIFY columnWidthsChanged)
  Q_PROPERTY(double detailMinimumWidth READ detailMinimumWidth WRITE setDetailMinimumWidth NOTIFY columnWidthsChanged)
  Q_PROPERTY(double detailFloorWidth READ detailFloorWidth WRITE setDetailFloorWidth NOTIFY columnWidthsChanged)
  Q_PROPERTY(bool sidebarFolded READ sidebarFolded NOTIFY sidebarFoldedChanged)
  Q_PROPERTY(double sidebarColumnWidth READ sidebarColumnWidth NOTIFY columnWidthsChanged)
  Q_PROPERTY(double listColumnWidth READ listColumnWidth NOTIFY columnWidthsChanged)
  // The conversation's assistant panel beside the reader, and its width.
  Q_PROPERTY(bool panelShown READ panelShown NOTIFY columnWidthsChanged)
  Q_PROPERTY(double panelColumnWidth READ panelColumnWidth NOTIFY columnWidthsChanged)
  Q_PROPERTY(bool showsFolderSheet READ showsFolderSheet NOTIFY folderSheetChanged)
  Q_PROPERTY(QString folderSheetID READ folderSheetID NOTIFY folderSheetChanged)

 public:
  enum class Layout { onboarding, triage, threeColumns, twoColumns };
  Q_ENUM(Layout)
  enum class Detail { reader, assistant, subscriptions };
  Q_ENUM(Detail)
  // As the split view shows its columns: all, the platform's choice (all
  // here), list and reader (the detail alone in two columns), or the
  // detail alone.
  enum class Columns { all, automatic, doubleColumn, detailOnly };
  Q_ENUM(Columns)

  static constexpr double kDefaultListWidth = 384;

  explicit RootModel(QObject* parent = nullptr);
  explicit RootModel(AppModel* app, QObject* parent = nullptr);

  AppModel* app() const;
  void setApp(AppModel* app);

  Layout layout() const { return layout_; }
  Detail detail() const { return detail_; }
  bool showsOnboarding() const { return layout_ == Layout::onboarding; }
  bool showsTriage() const { return layout_ == Layout::triage; }
  bool showsColumns() const { return layout_ == Layout::threeColumns || layout_ == Layout::twoColumns; }
  // "reader", "assistant" or "subscriptions".
  QString detailName() const;
  // "N left" while conversations remain in triage, else "All done".
  QString triageSubtitle() const { return triageSubtitle_; }
  Columns columns() const { return columns_; }
  // Also writes AppModel::isSidebarVisible when that differs.
  void setColumns(Columns columns);
  bool sidebarShown() const { return columns_ == Columns::all || columns_ == Columns::automatic; }
  bool listShown() const { return layout_ == Layout::threeColumns && columns_ != Columns::detailOnly; }
  // The list column's ideal width: the "listWidth" setting, else 384.
  double listWidth() const { return listWidth_; }
  double splitWidth() const { return splitWidth_; }
  void setSplitWidth(double width);
  double detailMinimumWidth() const { return detailMinimumWidth_; }
  void setDetailMinimumWidth(double width);
  // The least the reader can live with beside the panel (its toolbar and
  // its docked reply whole); the sidebar folds away and the panel narrows
  // rather than leave it less, and the panel closes when that is not enough.
  // Without the panel the window's least width leaves the reader this much.
  double detailFloorWidth() const { return detailFloorWidth_; }
  void setDetailFloorWidth(double width);
  // Shown, but folded away for the detail's room.
  bool sidebarFolded() const { return columnWidths_.sidebarFolded; }
  bool panelShown() const { return columnWidths_.panel > 0; }
  double panelColumnWidth() const { return columnWidths_.panel; }
  // The panel was closed to give the reader its room, and will come back
  // with it.
  bool panelClosedForRoom() const { return panelClosedForRoom_; }
  // The sidebar is on screen: shown and not folded away. What the sidebar
  // control and the View menu's item say they would change.
  bool sidebarOnScreen() const { return sidebarShown() && !sidebarFolded(); }
  // The sidebar's and the list's widths: their ideals until the detail
  // needs the room; 0 for a hidden column.
  double sidebarColumnWidth() const { return columnWidths_.sidebar; }
  double listColumnWidth() const { return columnWidths_.list; }
  bool showsFolderSheet() const { return !folderSheetID_.isEmpty(); }
  // Changes with every new request, so the sheet starts afresh.
  QString folderSheetID() const { return folderSheetID_; }

  // The split view's own sidebar control. While the sidebar is folded away
  // it closes the panel beside the reader, which gives the sidebar its
  // room back.
  Q_INVOKABLE void toggleSidebar();
  // The add-account sheet was dismissed.
  Q_INVOKABLE void dismissAddAccount();
  // Where the keyboard goes once a command of the palette ran, from the
  // item that has it then: it stays in a field the command put it in (the
  // assistant's question box) or in the message being written, which the
  // palette gave it back to; anywhere else (the conversation's ask field,
  // the search field, a button, nothing) the list takes it, where the
  // list's keys work. True: it stays.
  Q_INVOKABLE bool keyboardStaysAfterCommand(bool inField, bool placedByCommand, bool inMessageBeingWritten) const;

 Q_SIGNALS:
  void appChanged();
  void layoutChanged();
  void triageSubtitleChanged();
  void columnsChanged();
  void folderSheetChanged();
  void columnWidthsChanged();
  void sidebarFoldedChanged();
  // The user opened the panel beside the reader (its command or its
  // button), after the columns made room for it: it takes the keyboard.
  // Not for the panel that comes back once there is room again, nor for
  // one already open when the window was made.
  void panelOpenedByUser();

 private:
  void refreshLayout();
  void refreshFolderSheet();
  void followSidebarVisibility();
  void refreshColumnWidths();
  // The panel beside the reader is wanted: the reader is the detail, the
  // model asks for the panel and the reader can hold it.
  bool wantsPanel() const;
  ColumnWidths widthsFor(bool panel) const;
  // The panel is shown, and even with the sidebar folded and the panel at
  // its least the reader has less than its floor.
  bool panelCrowded() const;
  // Closes the crowded panel, or opens again the one closed for room.
  void settlePanel();
  void threadAssistantChanged();

  QPointer<AppModel> app_;
  Layout layout_ = Layout::onboarding;
  Detail detail_ = Detail::reader;
  QString triageSubtitle_;
  QPointer<ListCounter> triageCounter_;  // the model's: the list while triaging, for the subtitle
  Columns columns_ = Columns::all;
  double listWidth_ = kDefaultListWidth;
  double splitWidth_ = 0;
  double detailMinimumWidth_ = 0;
  double detailFloorWidth_ = 0;
  ColumnWidths columnWidths_;
  bool panelClosedForRoom_ = false;
  bool settlesPanel_ = false;  // a settling is queued
  bool movesPanel_ = false;    // the model's flag is being written from here
  QString folderSheetID_;
};

}  // namespace quillmere
