#pragma once

#include <QJSEngine>

namespace quillmere {

// The design's QML singletons are process-wide C++ objects: each engine gets
// the same one, which the engine must never delete.
template <class T>
T* sharedWithQml(T& object) {
  QJSEngine::setObjectOwnership(&object, QJSEngine::CppOwnership);
  return &object;
}

}  // namespace quillmere
