#include "views/InstallViews.h"

#include <QQmlComponent>
#include <QQmlEngine>

#include "models/avatar/AvatarStore.h"
#include "platform/Log.h"
#include "views/avatar/AvatarPictures.h"
#include "views/design/DesignSystem.h"
#include "views/design/FileIconProvider.h"
#include "views/design/ImagePlugins.h"
#include "views/design/ToolTipLook.h"

namespace quillmere {
namespace {

// The views the window loads from their files when they first show, of which
// a person is likely to open one soon after a start.
constexpr const char* kViewsShownLater[] = {
    "qrc:/qt/qml/Quillmere/reader/ConversationView.qml",
    "qrc:/qt/qml/Quillmere/composer/ComposerSlotView.qml",
};

}  // namespace

void installViews(QQmlEngine& engine) {
  loadImagePluginsAhead();
  // The tooltip's look is a view of the module itself: the engine must find
  // the module before it loads one, or it remembers the module as missing.
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  installDesignSystem(engine);
  installToolTipLook(engine);
  if (!engine.imageProvider(AvatarImageProvider::kName))
    engine.addImageProvider(AvatarImageProvider::kName, new AvatarImageProvider(AvatarStore::shared()));
  if (!engine.imageProvider(FileIconProvider::kName)) engine.addImageProvider(FileIconProvider::kName, new FileIconProvider);
}

void loadViewTypesAhead(QQmlEngine& engine, QObject* owner) {
  for (const char* url : kViewsShownLater) {
    auto* component = new QQmlComponent(&engine, owner);
    // The view says so too when it is first shown; this only tells that it
    // was not loaded ahead.
    QObject::connect(component, &QQmlComponent::statusChanged, component, [component](QQmlComponent::Status status) {
      static const Log log("org.quillmere.Quillmere", "views");
      if (status == QQmlComponent::Error)
        log.error("Couldn't load %s ahead: %s", qPrintable(component->url().toString()), qPrintable(component->errorString()));
    });
    component->loadUrl(QUrl(QString::fromLatin1(url)), QQmlComponent::Asynchronous);
  }
}

}  // namespace quillmere
