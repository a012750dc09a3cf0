#include "app/DesktopFileChooser.h"

#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

#include "desktop/PortalRequest.h"

namespace quillmere {

namespace {

// The window the chooser belongs to, as the portal names it; empty when it
// cannot be named.
QString portalWindowName(const QWindow* window) {
  if (!window || QGuiApplication::platformName() != QLatin1String("xcb")) return {};
  return QStringLiteral("x11:") + QString::number(window->winId(), 16);
}

}  // namespace

DesktopFileChooser::DesktopFileChooser(QObject* parent) : QObject(parent), portal_(QDBusConnection::sessionBus(), this) {}

void DesktopFileChooser::chooseFiles(const QString& title, const Filter& filter, Done done) {
  portal_.setParentWindow(portalWindowName(QGuiApplication::focusWindow()));
  QPointer<DesktopFileChooser> self(this);
  portal_.openFiles(
      title, filter.name, filter.patterns,
      [self, title, filter, done = std::move(done)](uint response, std::vector<std::filesystem::path> files) {
        if (response == PortalRequest::kSuccess) return done(Outcome::chosen, std::move(files));
        if (response == PortalRequest::kCancelled) return done(Outcome::cancelled, {});
        // No portal, or one that could not show its chooser.
        if (self) self->chooseInApplication(title, filter, done);
      });
}

void DesktopFileChooser::chooseInApplication(const QString& title, const Filter& filter, Done done) {
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return done(Outcome::failed, {});
  QWindow* over = QGuiApplication::focusWindow();
  auto* dialog = new QFileDialog(nullptr, title);
  dialog->setObjectName(QStringLiteral("attachmentPicker"));  // the name journeys find it by
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setFileMode(QFileDialog::ExistingFiles);
  if (!filter.patterns.isEmpty()) {
    dialog->setNameFilter(filter.name + QStringLiteral(" (") + filter.patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
  }
  dialog->setDirectory(QDir::homePath());
  dialog->setWindowModality(Qt::ApplicationModal);
  // Centred over the window it was asked from.
  dialog->winId();
  if (QWindow* handle = dialog->windowHandle(); handle && over) handle->setTransientParent(over);
  connect(dialog, &QFileDialog::finished, dialog, [dialog, over = QPointer<QWindow>(over), done = std::move(done)](int result) {
    // The keyboard goes back where it was (no window manager may do it).
    if (over) over->requestActivate();
    if (result != QDialog::Accepted) return done(Outcome::cancelled, {});
    std::vector<std::filesystem::path> files;
    for (const QString& file : dialog->selectedFiles()) files.emplace_back(file.toStdString());
    done(Outcome::chosen, std::move(files));
  });
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
}

}  // namespace quillmere
