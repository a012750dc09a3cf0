#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QString>

#include "models/palette/PaletteCommand.h"
#include "models/palette/PaletteRows.h"
#include "models/palette/CommandPalette.h"

namespace quillmere {

class AppModel;

// The command palette's view state over the application model: the typed
// query, the highlighted position and the list of commands (CommandPalette)
// with its rows for the view (PaletteRows). The whole list is built again
// only when a model property it reads changes; a keystroke filters the kept
// one. A view makes one each time the palette opens, so every opening
// starts empty with the first row highlighted. Main thread only; the
// application model must outlive it.
class CommandPaletteModel : public QObject {
  Q_OBJECT
  Q_MOC_INCLUDE("models/app/AppModel.h")
  Q_PROPERTY(quillmere::AppModel* app READ app WRITE setApp NOTIFY appChanged)
  Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
  Q_PROPERTY(int highlighted READ highlighted WRITE setHighlighted NOTIFY highlightedChanged)
  Q_PROPERTY(quillmere::PaletteRows* rows READ rows CONSTANT)

 public:
  explicit CommandPaletteModel(QObject* parent = nullptr);
  explicit CommandPaletteModel(AppModel* app, QObject* parent = nullptr);

  AppModel* app() const;
  void setApp(AppModel* app);
  QString query() const { return query_; }
  // A change puts the highlight back on the first row.
  void setQuery(const QString& query);
  // May lie past the end of the list when the list got shorter.
  int highlighted() const { return highlighted_; }
  void setHighlighted(int position);
  PaletteRows* rows() { return &rows_; }
  const std::vector<const PaletteCommand*>& commands() const { return rows_.commands(); }

  // Down and Up: one row on, stopping at either end.
  Q_INVOKABLE void highlightNext();
  Q_INVOKABLE void highlightPrevious();
  // Closes the palette, then runs the highlighted command; false, with the
  // palette left open, when the highlight lies outside the list.
  Q_INVOKABLE bool runHighlighted();
  // A click on a row: highlights it, then runs it.
  Q_INVOKABLE bool runRow(int position);
  // Escape and the scrim.
  Q_INVOKABLE void close();

 Q_SIGNALS:
  void appChanged();
  void queryChanged();
  void highlightedChanged();
  // The "Open settings" command: the shell opens the settings window.
  void settingsRequested();
  // A command ran, after the palette closed; not emitted when this view
  // model went with the palette meanwhile.
  void commandRan();

 private:
  void rebuild();
  void refilter();

  QPointer<AppModel> app_;
  std::shared_ptr<const PaletteContext> context_;
  QString query_;
  int highlighted_ = 0;
  PaletteState state_;
  std::vector<PaletteCommand> all_;          // the list before any typed text
  std::vector<std::string> foldedTitles_;    // all_'s titles as matching reads them
  std::unique_ptr<PaletteCommand> search_;   // the search entry, while the text is not blank
  PaletteRows rows_{this};  // points into all_ and search_
};

}  // namespace quillmere
