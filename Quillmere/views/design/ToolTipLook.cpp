#include "views/design/ToolTipLook.h"

#include <QQmlComponent>
#include <QQmlEngine>

#include "platform/Log.h"

namespace quillmere {

void installToolTipLook(QQmlEngine& engine) {
  // Where Qt Quick Controls keeps the engine's one tooltip: the attached
  // ToolTip makes it from "import QtQuick.Controls; ToolTip {}" unless the
  // engine holds one already.
  static constexpr char kShared[] = "_q_QQuickToolTip";
  if (engine.property(kShared).isValid()) return;
  QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Quillmere/design/ToolTipLook.qml")));
  QObject* tip = component.create();
  if (!tip) {
    static const Log log("org.quillmere.Quillmere", "views");
    log.error("Couldn't make the tooltip: %s", qPrintable(component.errorString()));
    return;
  }
  tip->setParent(&engine);
  engine.setProperty(kShared, QVariant::fromValue(tip));
}

}  // namespace quillmere
