#pragma once

#include <QList>
#include <QObject>
#include <QString>

namespace quillmere {

// One entry of a menu as a view shows it: an item the view runs by its id,
// a section title, a divider, or a submenu holding its own entries. A value:
// menus are rebuilt whole when what they read changes.
struct MenuRow {
  Q_GADGET
  Q_PROPERTY(QString kind MEMBER kind)
  Q_PROPERTY(QString id MEMBER id)
  Q_PROPERTY(QString title MEMBER title)
  Q_PROPERTY(QString symbol MEMBER symbol)
  Q_PROPERTY(QString shortcut MEMBER shortcut)
  Q_PROPERTY(bool enabled MEMBER enabled)
  Q_PROPERTY(QList<quillmere::MenuRow> items MEMBER items)

 public:
  static constexpr const char* kItem = "item";
  static constexpr const char* kHeader = "header";
  static constexpr const char* kSeparator = "separator";
  static constexpr const char* kSubmenu = "submenu";

  QString kind = QString::fromLatin1(kItem);
  QString id;
  QString title;
  QString symbol;      // "" for none
  QString shortcut;    // a key sequence such as "Ctrl+Shift+R"; "" for none
  bool enabled = true;
  QList<MenuRow> items;  // a submenu's entries
};

bool operator==(const MenuRow& a, const MenuRow& b);
inline bool operator!=(const MenuRow& a, const MenuRow& b) { return !(a == b); }

using MenuRows = QList<MenuRow>;

}  // namespace quillmere
