#pragma once
// The composer's slot alone in a window, for the composer's benchmarks.

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <cstdio>
#include <memory>

#include "models/app/AppModel.h"
#include "views/testing/ViewWindow.h"

namespace quillmere::bench {

// The composer's slot, as `slotItem` lays it out in a root item filling a
// window of `size`, drawn (offscreen) and given the keyboard.
class ComposerWindow {
 public:
  ComposerWindow(AppModel& model, const char* slotItem, QSize size) {
    testing::prepareViewEngine(engine_);
    QString error;
    root_ = testing::createView(engine_, QByteArray("Item { required property AppModel model\n  ") + slotItem + " }",
                                {{QStringLiteral("model"), QVariant::fromValue<QObject*>(&model)}}, error);
    if (!root_) {
      std::fprintf(stderr, "%s\n", qPrintable(error));
      return;
    }
    testing::showInWindow(*root_, window_, size);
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
