#pragma once

#include <vector>

#include "models/base/KeyedListModel.h"
#include "models/palette/PaletteCommand.h"

namespace quillmere {

// The command palette's rows for its list view: one per command, read on
// demand, so a keystroke over a thousand commands touches only the rows on
// screen. Roles: commandID, title, symbol and shortcut ("" without one).
// The rows point at commands their owner keeps (CommandPaletteModel).
// Main thread only.
class PaletteRows : public KeyedListModel {
  Q_OBJECT

 public:
  enum Role { CommandIDRole = Qt::UserRole + 1, TitleRole, SymbolRole, ShortcutRole };

  explicit PaletteRows(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  const std::vector<const PaletteCommand*>& commands() const { return commands_; }

  // Shows `commands` in place of the rows shown. A row whose id is listed
  // again stays where the order allows and is redrawn only when what it
  // shows changed; the others are removed or inserted, so the view keeps
  // the delegates of the rows that stay. The commands shown before must
  // live until this returns, the new ones until the next call.
  void show(std::vector<const PaletteCommand*> commands);

 private:
  std::vector<const PaletteCommand*> commands_;
};

}  // namespace quillmere
