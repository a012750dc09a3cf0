#pragma once
// Finding a scene's items by object name through the visual tree: what
// repeaters and views make is reached through the items, not the objects.

#include <QList>
#include <QQuickItem>
#include <QString>

namespace quillmere::testing {

// Every item under `item`, itself included, named `name`, depth first.
inline void itemsNamed(QQuickItem* item, const QString& name, QList<QQuickItem*>& found) {
  if (item->objectName() == name) found.append(item);
  for (QQuickItem* child : item->childItems()) itemsNamed(child, name, found);
}

// The first of them, or null.
inline QQuickItem* itemNamed(QQuickItem* item, const QString& name) {
  if (item->objectName() == name) return item;
  for (QQuickItem* child : item->childItems())
    if (QQuickItem* found = itemNamed(child, name)) return found;
  return nullptr;
}

}  // namespace quillmere::testing
