/*
 * Compares two menu entries field by field, descending into submenus through their item lists.
 */
#include "models/app/MenuRow.h"

namespace quillmere {

bool operator==(const MenuRow& a, const MenuRow& b) {
  return a.kind == b.kind && a.id == b.id && a.title == b.title && a.symbol == b.symbol && a.shortcut == b.shortcut &&
         a.enabled == b.enabled && a.items == b.items;
}

}  // namespace quillmere
