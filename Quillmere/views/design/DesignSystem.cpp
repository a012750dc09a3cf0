#include "views/design/DesignSystem.h"

#include <QQmlEngine>

#include "models/AvatarStore.h"
#include "views/avatar/AvatarPictures.h"
#include "views/design/TintedImageProvider.h"

namespace quillmere {

void installDesignSystem(QQmlEngine& engine) {
  if (!engine.imageProvider(TintedImageProvider::kName))
    engine.addImageProvider(TintedImageProvider::kName, new TintedImageProvider);
  if (!engine.imageProvider(AppIconProvider::kName)) engine.addImageProvider(AppIconProvider::kName, new AppIconProvider);
  if (!engine.imageProvider(AvatarImageProvider::kName))
    engine.addImageProvider(AvatarImageProvider::kName, new AvatarImageProvider(AvatarStore::shared()));
}

}  // namespace quillmere
