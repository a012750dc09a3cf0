#include "views/design/DesignSystem.h"

#include <QQmlEngine>

#include "views/design/TintedImageProvider.h"

namespace quillmere {

void installDesignSystem(QQmlEngine& engine) {
  if (!engine.imageProvider(TintedImageProvider::kName))
    engine.addImageProvider(TintedImageProvider::kName, new TintedImageProvider);
  if (!engine.imageProvider(AppIconProvider::kName)) engine.addImageProvider(AppIconProvider::kName, new AppIconProvider);
}

}  // namespace quillmere
