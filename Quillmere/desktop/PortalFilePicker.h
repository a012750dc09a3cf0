#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <filesystem>
#include <functional>
#include <vector>

#include "desktop/ModelFilePicker.h"

namespace quillmere {

// The desktop's own file chooser, shown by the XDG desktop portal
// (org.freedesktop.portal.FileChooser, OpenFile). The chosen files come back
// as paths; files the portal cannot give as local paths are left out. Without
// a portal the answer is "cancelled" and the failure is logged. Main thread
// only; an answer still pending when the picker is deleted is dropped.
class PortalFilePicker : public QObject, public ModelFilePicker {
  Q_OBJECT
 public:
  explicit PortalFilePicker(const QDBusConnection& bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);

  // The window the chooser belongs to, in the portal's form ("x11:<hex id>"
  // or "wayland:<handle>"); empty for none.
  void setParentWindow(QString identifier) { parentWindow_ = std::move(identifier); }

  void chooseModelFiles(const std::string& message, Done done) override;

  // The portal's answer to one chooser: its response code (PortalRequest's
  // kSuccess, kCancelled, kOther: kOther also when no portal answered) and
  // the chosen files that are local paths.
  using Answer = std::function<void(uint response, std::vector<std::filesystem::path> files)>;
  // Shows the chooser for files to open under `title`, with the portal's
  // OpenFile `options` ("multiple", "filters"...); modal to the parent
  // window.
  void openFiles(const QString& title, QVariantMap options, Answer answer);

 private:
  QDBusConnection bus_;
  QString parentWindow_;
};

}  // namespace quillmere
