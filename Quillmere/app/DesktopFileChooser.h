#pragma once

#include <QObject>

#include "desktop/PortalFilePicker.h"
#include "desktop/FileChooser.h"

namespace quillmere {

// The file chooser of the desktop portal when one answers, else Qt's own
// file dialog inside the application (it needs no module that may be
// missing at run time); without a QApplication no chooser can be shown.
// Main thread.
class DesktopFileChooser : public QObject, public FileChooser {
  Q_OBJECT

 public:
  explicit DesktopFileChooser(QObject* parent = nullptr);

  void chooseFiles(const QString& title, const Filter& filter, Done done) override;

 private:
  void chooseInApplication(const QString& title, const Filter& filter, Done done);

  PortalFilePicker portal_;
};

}  // namespace quillmere
