/*
 * Carries out the application's requests to the desktop: clipboard, opening links and files,
 * showing a file in its folder, raising the window and setting the badge. Most go straight to Qt;
 * showing a file asks the file manager over D-Bus without blocking and falls back to opening the
 * folder, and the badge is passed on to its own object.
 */
#include "desktop/SystemDesktop.h"

#include <QClipboard>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>
#include <QWindow>

namespace quillmere {

SystemDesktop::SystemDesktop(QDBusConnection bus) : bus_(bus), badge_(bus) {}

void SystemDesktop::copyToClipboard(const std::string& text) {
  // Whatever else the clipboard held goes first: only the plain text stays.
  if (auto* clipboard = QGuiApplication::clipboard()) {
    clipboard->clear();
    clipboard->setText(QString::fromStdString(text));
  }
}

bool SystemDesktop::openURL(const std::string& url) {
  QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
  const QString scheme = parsed.scheme().toLower();
  // The scheme is compared with a short list of allowed ones, so an address without a scheme is
  // refused just as an unknown one is.
  if (!parsed.isValid() || (scheme != "http" && scheme != "https" && scheme != "mailto")) return false;
  return QDesktopServices::openUrl(parsed);
}

bool SystemDesktop::openFile(const std::filesystem::path& file) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file.string())));
}

void SystemDesktop::showInFolder(const std::filesystem::path& file) {
  const QString uri = QUrl::fromLocalFile(QString::fromStdString(file.string())).toString();
  auto call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                            QStringLiteral("/org/freedesktop/FileManager1"),
                                            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
  call << QStringList{uri} << QString();
  // A session without a file manager service: the folder opens instead.
  QUrl folder = QUrl::fromLocalFile(QString::fromStdString(file.parent_path().string()));
  if (!bus_.isConnected()) {
    QDesktopServices::openUrl(folder);
    return;
  }
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call));
  // The lambda holds the folder by value and does not touch this object, so the reply may arrive
  // after the SystemDesktop is gone. The watcher has no parent and deletes itself once answered.
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [watcher, folder] {
    if (watcher->isError()) QDesktopServices::openUrl(folder);
    watcher->deleteLater();
  });
}

void SystemDesktop::raiseMainWindow() {
  QWindow* chosen = nullptr;
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    // The name wins wherever the window stands in the list, even when it is hidden; the first
    // visible window is only kept in case no name matches.
    if (window->objectName() == QStringLiteral("mainWindow")) {
      chosen = window;
      break;
    }
    if (!chosen && window->isVisible()) chosen = window;
  }
  if (!chosen) return;
  // Called only for a minimised or hidden window, because showNormal would also take a maximised
  // or full-screen one out of that state.
  if (chosen->visibility() == QWindow::Minimized || !chosen->isVisible()) chosen->showNormal();
  chosen->raise();
  chosen->requestActivate();
}

void SystemDesktop::setLauncherBadge(long long count) { badge_.setCount(count); }

}  // namespace quillmere
