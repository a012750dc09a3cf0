/*
 * Makes three composer classes known to QML as types it can name but not create. QML starts at the
 * Composers singleton, which turns an AppModel into its host; the view model and the AI writer are
 * made on the C++ side and only handed out.
 */
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "models/composer/ComposerHost.h"
#include "models/composer/ComposerView.h"

class QQmlEngine;
class QJSEngine;

namespace quillmere {

class AppModel;

struct ComposerViewForeign {
  Q_GADGET
  QML_FOREIGN(quillmere::ComposerView)
  QML_NAMED_ELEMENT(ComposerViewModel)
  QML_UNCREATABLE("A composer's view model is made by its host.")
};

struct AIWriterForeign {
  Q_GADGET
  QML_FOREIGN(quillmere::AIWriter)
  QML_NAMED_ELEMENT(AIWriterModel)
  QML_UNCREATABLE("A composer's AI writer is made by its composer.")
};

struct ComposerHostForeign {
  Q_GADGET
  QML_FOREIGN(quillmere::ComposerHost)
  QML_NAMED_ELEMENT(ComposerHost)
  QML_UNCREATABLE("Reach the host through Composers.host(app).")
};

// The places that show a composer find the model's host here.
class Composers : public QObject {
  Q_OBJECT
  Q_MOC_INCLUDE("models/app/AppModel.h")
  QML_ELEMENT
  QML_SINGLETON

 public:
  using QObject::QObject;
  // Holds no state of its own: the lookup is ComposerHost::of, the same one C++ callers use.
  Q_INVOKABLE quillmere::ComposerHost* host(quillmere::AppModel* app) const { return ComposerHost::of(app); }
};

}  // namespace quillmere
