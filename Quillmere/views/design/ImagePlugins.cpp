#include "views/design/ImagePlugins.h"

#include <QImageReader>

#include <mutex>

#include "models/base/Background.h"

namespace quillmere {

void loadImagePluginsAhead() {
  static std::once_flag started;
  // The list of formats asks every plugin what it reads, which loads them;
  // Qt guards its plugin loader, and hands each plugin to the main thread.
  std::call_once(started, [] { Background::start([] { QImageReader::supportedImageFormats(); }); });
}

}  // namespace quillmere
