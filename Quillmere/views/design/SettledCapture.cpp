#include "views/design/SettledCapture.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

namespace quillmere {
namespace {

constexpr int kImageLoading = 2;  // Image.Loading
// Frames alike in a row, a frame's worth of time apart, that count as settled:
// longer than any step of an animation, shorter than a caret's blink.
constexpr int kAlikeFrames = 4;
constexpr int kFrameMilliseconds = 40;

bool loadingUnder(const QQuickItem* item) {
  if (!item->isVisible()) return false;
  if (item->inherits("QQuickImageBase") && item->property("status").toInt() == kImageLoading) return true;
  if (item->inherits("QQuickWebEngineView") && item->property("loading").toBool()) return true;
  for (const QQuickItem* child : item->childItems())
    if (loadingUnder(child)) return true;
  return false;
}

void runFor(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace

bool isLoading(QQuickWindow* window) {
  if (!window) return false;
  QQuickItem* root = window->contentItem();
  while (root->parentItem()) root = root->parentItem();
  return loadingUnder(root);
}

QImage captureSettled(QQuickWindow* window, std::chrono::milliseconds limit) {
  QDeadlineTimer deadline(limit);
  QImage last = window->grabWindow();
  int alike = 1;
  while (!deadline.hasExpired()) {
    runFor(kFrameMilliseconds);
    QImage next = window->grabWindow();
    alike = next == last ? alike + 1 : 1;
    last = std::move(next);
    if (alike >= kAlikeFrames && !isLoading(window)) break;
  }
  return last;
}

}  // namespace quillmere
