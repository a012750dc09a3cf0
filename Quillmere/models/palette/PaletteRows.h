#pragma once

#include <QAbstractListModel>

#include <vector>

#include "models/palette/PaletteCommand.h"

namespace quillmere {

// The command palette's rows for its list view: one per command, read on
// demand, so a keystroke over a thousand commands touches only the rows on
// screen. Roles: commandID, title, symbol and shortcut ("" without one).
// The rows point at commands their owner keeps (CommandPaletteModel).
// Main thread only.
class PaletteRows : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  enum Role { CommandIDRole = Qt::UserRole + 1, TitleRole, SymbolRole, ShortcutRole };

  explicit PaletteRows(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  int count() const { return static_cast<int>(commands_.size()); }
  const std::vector<const PaletteCommand*>& commands() const { return commands_; }

  // Shows `commands` in place of the rows shown. A row whose id is listed
  // again stays where the order allows and is redrawn only when what it
  // shows changed; the others are removed or inserted, so the view keeps
  // the delegates of the rows that stay. The commands shown before must
  // live until this returns, the new ones until the next call.
  void show(std::vector<const PaletteCommand*> commands);

 Q_SIGNALS:
  void countChanged();

 private:
  std::vector<const PaletteCommand*> commands_;
};

}  // namespace quillmere
