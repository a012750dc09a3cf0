#include "views/reader/TriageKeyFilter.h"

#include <QKeyEvent>
#include <QQuickItem>

#include "models/app/AppModel.h"
#include "models/reader/TriageKeys.h"

namespace quillmere {

TriageKeyFilter::TriageKeyFilter(QObject* parent) : QObject(parent) {}

TriageKeyFilter::~TriageKeyFilter() { remove(); }

void TriageKeyFilter::setApp(AppModel* app) {
  if (app_ == app) return;
  app_ = app;
  Q_EMIT appChanged();
}

void TriageKeyFilter::setWindow(QQuickWindow* window) {
  if (window_ == window) return;
  window_ = window;
  Q_EMIT windowChanged();
  sync();
}

void TriageKeyFilter::setActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  Q_EMIT activeChanged();
  sync();
}

void TriageKeyFilter::sync() {
  if (installedOn_ && installedOn_ != window_) remove();
  if (active_ && window_)
    install(window_);
  else
    remove();
}

void TriageKeyFilter::install(QQuickWindow* window) {
  if (installedOn_ || !window) return;
  installedOn_ = window;
  window->installEventFilter(this);
  Q_EMIT installedChanged();
}

void TriageKeyFilter::remove() {
  if (!installedOn_) return;
  installedOn_->removeEventFilter(this);
  installedOn_ = nullptr;
  Q_EMIT installedChanged();
}

bool TriageKeyFilter::focusIsElsewhere() const {
  const QQuickItem* focused = installedOn_ ? installedOn_->activeFocusItem() : nullptr;
  if (!focused) return false;
  // Text fields, editors and editable web content take input-method text.
  if (focused->flags().testFlag(QQuickItem::ItemAcceptsInputMethod)) return true;
  // Popups and menus live in the window's overlay, inside a popup item.
  for (const QQuickItem* item = focused; item; item = item->parentItem())
    if (item->inherits("QQuickPopupItem") || item->inherits("QQuickOverlay")) return true;
  return false;
}

bool TriageKeyFilter::eventFilter(QObject* watched, QEvent* event) {
  const bool press = event->type() == QEvent::KeyPress;
  if (watched != installedOn_ || (!app_ && !handler_) || (!press && event->type() != QEvent::ShortcutOverride))
    return QObject::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier) || focusIsElsewhere() ||
      !TriageKeys::isKnown(key->key(), key->text()))
    return QObject::eventFilter(watched, event);
  if (!press) {
    // Claimed here, the key skips the shortcuts and comes back as a press.
    event->accept();
    return true;
  }
  // The operation may take the bar, and this filter, off screen: nothing
  // of the filter is read after it.
  if (handler_) {
    const Handler handler = handler_;
    handler(key->key(), key->text());
  } else {
    TriageKeys::handle(*app_, key->key(), key->text());
  }
  return true;
}

AppModel* TriageKeyFilter::app() const { return app_; }

}  // namespace quillmere
