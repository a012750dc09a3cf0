#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <vector>

namespace quillmere {

// The desktop's own file chooser, shown by the XDG desktop portal
// (org.freedesktop.portal.FileChooser, OpenFile). The chosen files come back
// as paths; files the portal cannot give as local paths are left out. Main
// thread only; an answer still pending when the picker is deleted is dropped.
class PortalFilePicker : public QObject {
  Q_OBJECT
 public:
  explicit PortalFilePicker(const QDBusConnection& bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

  // The window the chooser belongs to, in the portal's form ("x11:<hex id>"
  // or "wayland:<handle>"); empty for none.
  void setParentWindow(QString identifier) { parentWindow_ = std::move(identifier); }

  // The portal's answer to one chooser: its response code (PortalRequest's
  // kSuccess, kCancelled, kOther: kOther also when no portal answered) and
  // the chosen files that are local paths.
  using Answer = std::function<void(uint response, std::vector<std::filesystem::path> files)>;
  // Shows the chooser for any number of files to open under `title`, modal
  // to the parent window; with `patterns` (globs such as "*.gguf") it offers
  // only the files they match, under `filterName`.
  void openFiles(const QString& title, const QString& filterName, const QStringList& patterns, Answer answer);

 private:
  QDBusConnection bus_;
  QString parentWindow_;
};

}  // namespace quillmere
