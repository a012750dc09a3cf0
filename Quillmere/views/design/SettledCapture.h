#pragma once

#include <QImage>

#include <chrono>

class QQuickWindow;

namespace quillmere {

// Whether something in the window is still loading: an image (local or
// remote) or a web page. Main thread.
bool isLoading(QQuickWindow* window);

// The window's picture once it has settled: nothing loading and the same
// picture drawn over several frames in a row, so transitions and fades have
// ended. A window that never settles (a spinner, a shimmer) is drawn as it
// is when `limit` has passed. Turns the event loop meanwhile; main thread.
QImage captureSettled(QQuickWindow* window, std::chrono::milliseconds limit = std::chrono::milliseconds(4000));

}  // namespace quillmere
