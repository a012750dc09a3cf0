#include "models/app/Toast.h"

namespace quillmere {

QVariantMap Toast::toVariant() const {
  return {
      {QStringLiteral("id"), QString::fromStdString(id.uuidString())},
      {QStringLiteral("message"), QString::fromStdString(message)},
      {QStringLiteral("symbol"), QString::fromStdString(symbol)},
      {QStringLiteral("tone"), static_cast<int>(tone)},
      {QStringLiteral("actionTitle"), QString::fromStdString(actionTitle.value_or(""))},
      {QStringLiteral("duration"), duration},
  };
}

}  // namespace quillmere
