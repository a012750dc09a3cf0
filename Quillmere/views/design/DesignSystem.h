#pragma once

#include <QJSEngine>

class QQmlEngine;

namespace quillmere {

// The design's QML singletons are process-wide C++ objects: each engine gets
// the same one, which the engine must never delete.
template <class T>
T* sharedWithQml(T& object) {
  QJSEngine::setObjectOwnership(&object, QJSEngine::CppOwnership);
  return &object;
}

// Readies a QML engine for the views: the image providers of the design
// (tinted symbols and illustrations, the application icon, sender pictures). Call once per
// engine before loading any view.
void installDesignSystem(QQmlEngine& engine);

}  // namespace quillmere
