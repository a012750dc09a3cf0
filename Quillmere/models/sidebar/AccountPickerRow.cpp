#include "models/sidebar/AccountPickerRow.h"

namespace quillmere {

QVariantMap accountPickerRow(const Account& account) {
  return {{QStringLiteral("id"), QString::fromStdString(account.id)},
          {QStringLiteral("title"), QString::fromStdString(account.name + " (" + account.address + ")")}};
}

}  // namespace quillmere
