#pragma once
// A view alone in a window of its own, made from QML the way the
// application makes its views: how the views' tests and benchmarks hold one.

#include <QByteArray>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <memory>

#include "views/InstallViews.h"

namespace quillmere::testing {

// The engine knows the application's QML module and its image providers.
inline void prepareViewEngine(QQmlEngine& engine) {
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  installViews(engine);
}

// `item` ("ThreadListView {}", or an item with bindings inside its braces)
// made in `engine` with `properties` set before it completes; null, with
// the engine's reason in `error`, when it cannot be made.
inline std::unique_ptr<QQuickItem> createView(QQmlEngine& engine, const QByteArray& item, const QVariantMap& properties,
                                              QString& error) {
  QQmlComponent component(&engine);
  component.setData("import QtQuick\nimport Quillmere\n" + item + "\n", QUrl(QStringLiteral("qrc:/testing/View.qml")));
  std::unique_ptr<QQuickItem> view(qobject_cast<QQuickItem*>(component.createWithInitialProperties(properties)));
  if (!view) error = component.errorString();
  return view;
}

// The window resized to `size` and shown, `view` laid over all of it.
inline void showInWindow(QQuickItem& view, QQuickWindow& window, QSize size) {
  window.resize(size);
  view.setParentItem(window.contentItem());
  view.setSize(QSizeF(size));
  window.show();
}

}  // namespace quillmere::testing
