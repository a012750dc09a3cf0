/*
 * Keeps one ComposerView in step with the draft the model holds. Both model signals lead to
 * follow(), which replaces the view when the draft's id changes and otherwise only restyles it;
 * the constructor calls it once for a draft that is already open.
 */
#include "models/composer/ComposerHost.h"

#include <QQmlEngine>

#include "models/app/AppModel.h"
#include "models/app/OpenPanes.h"

namespace quillmere {

ComposerHost* ComposerHost::of(AppModel* app) {
  if (!app) return nullptr;
  if (auto* host = app->findChild<ComposerHost*>(QString(), Qt::FindDirectChildrenOnly)) return host;
  auto* host = new ComposerHost(app);
  // Handed to QML by an invokable: it stays the model's.
  QQmlEngine::setObjectOwnership(host, QQmlEngine::CppOwnership);
  return host;
}

ComposerHost::ComposerHost(AppModel* app) : QObject(app), app_(app) {
  connect(app, &AppModel::composerChanged, this, &ComposerHost::follow);
  connect(app, &AppModel::openThreadChanged, this, &ComposerHost::follow);
  follow();
}

ComposerView::Style ComposerHost::wantedStyle() const {
  return OpenPanes::hasInlineReply(*app_) ? ComposerView::Style::docked : ComposerView::Style::full;
}

QString ComposerHost::style() const { return composer_ ? composer_->styleName() : QString(); }

void ComposerHost::follow() {
  const auto& draft = app_->composer();
  // Taken first because style() reads composer_, which is replaced below; afterwards the old style
  // could no longer be compared.
  const QString before = style();
  if (!draft || !composer_ || composer_->id() != draft->id) {
    QPointer<ComposerView> old = composer_;
    if (old) old->retire();
    // timers_ is handed over here only, so setTimers() has no effect on a view that already
    // exists.
    composer_ = draft ? new ComposerView(app_, *draft, wantedStyle(), timers_, this) : nullptr;
    Q_EMIT composerChanged();
    // Deleted once the views that showed it have let go of it.
    if (old) old->deleteLater();
  } else {
    composer_->setStyle(wantedStyle());
  }
  if (style() != before) Q_EMIT styleChanged();
}

}  // namespace quillmere
