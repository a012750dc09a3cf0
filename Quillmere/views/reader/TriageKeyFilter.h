#pragma once

#include <functional>

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

namespace quillmere {

class AppModel;

// Triage's single keys for a whole window, caught ahead of the focused
// item and the window's shortcuts. A key passes on untouched while a popup
// or menu holds the focus, while a text input does, or with Ctrl, Alt or
// Meta held (Shift and Caps Lock don't count); otherwise each of triage's
// keys acts once per key event and is consumed, even with nothing open.
// The bar keeps it installed while it is on screen (`active` and a
// window); installing again keeps the one filter. Main thread only.
class TriageKeyFilter : public QObject {
  Q_OBJECT
  Q_MOC_INCLUDE("models/app/AppModel.h")
  QML_ELEMENT
  Q_PROPERTY(quillmere::AppModel* app READ app WRITE setApp NOTIFY appChanged)
  Q_PROPERTY(QQuickWindow* window READ window WRITE setWindow NOTIFY windowChanged)
  Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
  Q_PROPERTY(bool installed READ installed NOTIFY installedChanged)

 public:
  explicit TriageKeyFilter(QObject* parent = nullptr);
  ~TriageKeyFilter() override;

  AppModel* app() const;
  void setApp(AppModel* app);
  // Hands each of triage's keys to `handler` instead of performing it on
  // the application model (tests).
  using Handler = std::function<void(int key, const QString& text)>;
  void setHandler(Handler handler) { handler_ = std::move(handler); }
  QQuickWindow* window() const { return window_; }
  void setWindow(QQuickWindow* window);
  bool active() const { return active_; }
  void setActive(bool active);

  // Filters the window's keys; nothing when it already filters a window.
  void install(QQuickWindow* window);
  // Stops filtering; nothing when it filters nothing.
  void remove();
  bool installed() const { return installedOn_ != nullptr; }

  bool eventFilter(QObject* watched, QEvent* event) override;

 Q_SIGNALS:
  void appChanged();
  void windowChanged();
  void activeChanged();
  void installedChanged();

 private:
  void sync();
  // A popup, a menu or a text input has the keyboard.
  bool focusIsElsewhere() const;

  QPointer<AppModel> app_;
  Handler handler_;
  QPointer<QQuickWindow> window_;
  bool active_ = false;
  QPointer<QQuickWindow> installedOn_;
};

}  // namespace quillmere
