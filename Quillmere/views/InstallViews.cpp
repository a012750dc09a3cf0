#include "views/InstallViews.h"

#include <QQmlEngine>

#include "models/avatar/AvatarStore.h"
#include "views/avatar/AvatarPictures.h"
#include "views/design/DesignSystem.h"
#include "views/design/FileIconProvider.h"
#include "views/design/ImagePlugins.h"

namespace quillmere {

void installViews(QQmlEngine& engine) {
  loadImagePluginsAhead();
  installDesignSystem(engine);
  if (!engine.imageProvider(AvatarImageProvider::kName))
    engine.addImageProvider(AvatarImageProvider::kName, new AvatarImageProvider(AvatarStore::shared()));
  if (!engine.imageProvider(FileIconProvider::kName)) engine.addImageProvider(FileIconProvider::kName, new FileIconProvider);
}

}  // namespace quillmere
