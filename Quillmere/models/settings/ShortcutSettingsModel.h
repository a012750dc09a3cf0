#pragma once

#include <string_view>
#include <vector>

#include <QObject>
#include <QVariantList>

namespace quillmere {

// The Shortcuts pane's reference card: the main window's keys, in three
// groups. Read-only; the keys themselves are handled by the menu commands,
// the list, the reader and the composer.
struct ShortcutRow {
  std::string_view keys;  // two keys are joined by "  /  "
  std::string_view description;
};

struct ShortcutGroup {
  std::string_view title;
  std::vector<ShortcutRow> rows;
};

// "Move around", "Triage", "Write", with their rows in order.
const std::vector<ShortcutGroup>& shortcutGroups();

// The groups for the view. Main thread only.
class ShortcutSettingsModel : public QObject {
  Q_OBJECT
  // One map per group: title, rows (maps of keys and description).
  Q_PROPERTY(QVariantList groups READ groups CONSTANT)

 public:
  using QObject::QObject;
  static QVariantList groups();
};

}  // namespace quillmere
