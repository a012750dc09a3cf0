/*
 * Holds the fixed table of keyboard shortcuts and converts it for the view. The table is plain C++
 * data that can be read without Qt types; the model walks it on each read and builds nested
 * variant maps, keeping the order of groups and rows.
 */
#include "models/settings/ShortcutSettingsModel.h"

#include <QVariantMap>

namespace quillmere {

const std::vector<ShortcutGroup>& shortcutGroups() {
  // Built on the first call and shared afterwards, so the returned reference stays valid. The
  // string views point at literals, which live as long as the program.
  static const std::vector<ShortcutGroup> groups = {
      {"Move around",
       {{"J  /  \u2193", "Next conversation"},
        {"K  /  \u2191", "Previous conversation"},
        {"Ctrl+K", "Command palette"},
        {"Ctrl+F  /  /", "Search"},
        {"Ctrl+Alt+S", "Show or hide the sidebar"}}},
      {"Triage",
       {{"E", "Archive"},
        {"#", "Delete"},
        {"S", "Star"},
        {"U", "Mark read or unread"},
        {"Z", "Undo the last action"}}},
      {"Write",
       {{"C  /  Ctrl+N", "New message"},
        {"R", "Reply"},
        {"A", "Reply all"},
        {"F", "Forward"},
        {"Ctrl+\u21A9", "Send"},
        {"Esc", "Close the message"}}},
  };
  return groups;
}

QVariantList ShortcutSettingsModel::groups() {
  // The length is passed along because a string view need not end in a null.
  auto text = [](std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); };
  QVariantList list;
  for (const ShortcutGroup& group : shortcutGroups()) {
    QVariantList rows;
    for (const ShortcutRow& row : group.rows)
      rows.append(QVariantMap{{QStringLiteral("keys"), text(row.keys)}, {QStringLiteral("description"), text(row.description)}});
    list.append(QVariantMap{{QStringLiteral("title"), text(group.title)}, {QStringLiteral("rows"), rows}});
  }
  return list;
}

}  // namespace quillmere
