#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "models/composer/ComposerView.h"

namespace quillmere {

class AppModel;

// Where the open draft is edited: one ComposerView per draft id for as long
// as the model holds that draft, whichever place shows it. A reply while a
// conversation is open is docked under the conversation; any other draft
// is shown full in place of it. A view that moves from one place to the
// other keeps its edits: the places share this one view model. One host
// per model (of()); main thread only.
class ComposerHost : public QObject {
  Q_OBJECT
  // The view model of the open draft; null without one.
  Q_PROPERTY(quillmere::ComposerView* composer READ composer NOTIFY composerChanged)
  // "docked", "full", or "" without a draft.
  Q_PROPERTY(QString style READ style NOTIFY styleChanged)

 public:
  // The model's host, made (as its child) on first use.
  static ComposerHost* of(AppModel* app);
  // Tests run the composers' automatic saving on their own timers.
  void setTimers(std::shared_ptr<TimerSource> timers) { timers_ = std::move(timers); }

  ComposerView* composer() const { return composer_; }
  QString style() const;

 Q_SIGNALS:
  void composerChanged();
  void styleChanged();

 private:
  explicit ComposerHost(AppModel* app);
  void follow();
  ComposerView::Style wantedStyle() const;

  AppModel* app_;
  QPointer<ComposerView> composer_;
  std::shared_ptr<TimerSource> timers_;
};

}  // namespace quillmere
