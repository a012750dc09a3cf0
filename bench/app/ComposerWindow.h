#pragma once
// The composer's slot alone in a window, for the composer's benchmarks.

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <cstdio>
#include <memory>

#include "models/app/AppModel.h"
#include "views/InstallViews.h"

namespace quillmere::bench {

// The composer's slot, as `slotItem` lays it out in a root item filling a
// window of `size`, drawn (offscreen) and given the keyboard.
class ComposerWindow {
 public:
  ComposerWindow(AppModel& model, const char* slotItem, QSize size) {
    engine_.addImportPath(QStringLiteral("qrc:/qt/qml"));
    installViews(engine_);
    QQmlComponent component(&engine_);
    component.setData(QByteArray("import QtQuick\nimport Quillmere\nItem { required property AppModel model\n  ") +
                          slotItem + " }\n",
                      QUrl(QStringLiteral("qrc:/bench/Composer.qml")));
    root_.reset(qobject_cast<QQuickItem*>(
        component.createWithInitialProperties({{QStringLiteral("model"), QVariant::fromValue<QObject*>(&model)}})));
    if (!root_) {
      std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
      return;
    }
    window_.resize(size);
    root_->setParentItem(window_.contentItem());
    root_->setSize(QSizeF(size));
    window_.show();
    window_.requestActivate();
  }

  // Null when the slot could not be made (the reason is on stderr).
  QQuickItem* root() const { return root_.get(); }
  QQuickWindow& window() { return window_; }

 private:
  QQmlEngine engine_;
  std::unique_ptr<QQuickItem> root_;
  QQuickWindow window_;
};

}  // namespace quillmere::bench
