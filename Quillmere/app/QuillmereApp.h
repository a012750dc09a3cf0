#pragma once

#include <memory>

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTimer>

#include "app/AppDelegate.h"
#include "app/ColorDialogPanel.h"
#include "app/DesktopFileChooser.h"
#include "app/WindowActivation.h"
#include "app/WindowPlacement.h"
#include "app/LaunchOptions.h"

namespace quillmere {

class AppModel;
struct AppModelOptions;
class MenuBarContent;
class MenuCommands;
class TrayIcon;

// The windowed application: the one AppModel, the QML engine, the main and
// the settings windows. Closing the main window hides it; the process runs
// on until the user quits. Main thread only; needs a QGuiApplication.
class QuillmereApp : public QObject {
  Q_OBJECT

 public:
  // Runs the launch steps, then creates the model and the main window
  // (shown unless `showWindow` is false, for tests). The web view's
  // warm-up blocks the main thread while it starts the web engine, so it
  // waits for the main window's first frame (or the first turn of the event
  // loop without one), then for a pause in keys, clicks and scrolling, and
  // for mail to show (a new user's engine starts after the set-up). The
  // memory the start freed goes back to the system at that pause.
  QuillmereApp(const AppModelOptions& modelOptions, LaunchSteps steps, bool showWindow = true,
               QObject* parent = nullptr);
  ~QuillmereApp() override;

  AppModel& model() const { return *model_; }
  QQuickWindow* mainWindow() const { return mainWindow_; }
  // Made on first use; closing it destroys it, so that it opens afresh
  // (on General, with the panes' state read again) the next time.
  QQuickWindow* settingsWindow();
  QQuickWindow* menuBarWindow();
  MenuBarContent& menuBarContent() const { return *menuBarContent_; }
  MenuCommands& menuCommands() const { return *menuCommands_; }
  // The tray item; null until startTray().
  TrayIcon* tray() const { return tray_; }

  // Puts the item in the desktop's tray (while the setting asks for it).
  void startTray();

  // Shows the main window, brings it to the front and gives it the keyboard.
  Q_INVOKABLE void showMainWindow();
  Q_SLOT void showSettings();
  // Opens the tray panel with its top edge at `at`, inside that screen.
  void showMenuBarWindow(QPoint at);

  // A later launch's message (see SingleInstance).
  void handleMessage(const QByteArray& message);

  // Quit, from the menus, the palette or Ctrl+Q: what must be kept is
  // written (Quitting::announce), then leaving() tells the owner to end
  // the process at once, before anything else runs: no web engine starts or
  // stops, no read still under way is waited for. Without an owner that
  // ends it, the event loop is asked to end.
  Q_SLOT void quit();

 Q_SIGNALS:
  void leaving();

 private:
  LaunchSteps deferWarmUp(LaunchSteps steps);
  void scheduleWarmUp(bool windowShown);
  // Loads the views a person with mail soon opens, once the main window
  // shows with mail.
  void loadViewTypesOnceShown();
  // Puts the warm-up off while input comes (watching the whole application
  // until it has run).
  bool eventFilter(QObject* watched, QEvent* event) override;
  void reportFirstFrame();
  // Whether the conversation list in `item`'s tree shows its first row.
  static bool listShowsRows(QQuickItem* item);
  QQuickWindow* createWindow(const char* component, QVariantMap properties = {});

  std::function<void()> warmUp_;
  bool warmUpDue_ = false;
  bool quitting_ = false;
  QTimer warmUpTimer_;
  QTimer trimAfterStart_;
  AppDelegate delegate_;
  WindowPlacement placement_;
  WindowActivation activation_;
  ColorDialogPanel colorPanel_;
  DesktopFileChooser fileChooser_;
  std::unique_ptr<AppModel> model_;
  QQmlEngine engine_;
  QPointer<QQuickWindow> mainWindow_;
  QPointer<QQuickWindow> settingsWindow_;
  QPointer<QQuickWindow> menuBarWindow_;
  MenuBarContent* menuBarContent_ = nullptr;
  MenuCommands* menuCommands_ = nullptr;
  TrayIcon* tray_ = nullptr;
};

// The windowed mode of the executable: the application object, the single
// instance, QuillmereApp, and the event loop. Returns the exit status.
int runApplication(int argc, char** argv, const LaunchOptions& options);

}  // namespace quillmere
